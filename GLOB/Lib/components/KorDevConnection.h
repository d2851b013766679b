#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <cstdint>
#include <string>

// The recorder's own communication interface as the device is to be set up;
// it travels in the communication settings text [Settings].

class ZEB_EXPORT KorCfgDevConnectionDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgDevConnectionDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;

    std::string Password = "30571946";
    std::string Interface = "RS232";  // or "RS485"
    int32_t MaxBlockSize = 512;
    std::string ModemInitString = "EAY1L0D0X2X3=9^Y";  // "^M" and "^J" stand for CR and LF
    int32_t DirectCableConnection = 1;
    int32_t AutomaticSwitchToProfibus = 1;
    uint32_t Baudrate = 9600;
};

// What the device-interface page hands back when it ends with OK.
class KorDevConnectionEdit {
public:
    // The edited settings: password, modem string, baud rate, connection kind.
    virtual void CopyInto(KorCfgDevConnectionDataStorage& storage) const = 0;

protected:
    ~KorDevConnectionEdit() = default;
};

class ZEB_EXPORT KorCfgDevConnection : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgDevConnection)
public:
    explicit KorCfgDevConnection(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorDevConnection : public VkCfgComp {
    ZEB_DECLARE_CLASS(KorDevConnection)
public:
    explicit KorDevConnection(XCfgManager* manager = nullptr);

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    // Edited in a dialog of its own, never in the configuration frame.
    int IsConfigurable() override;
    void GetPrintLines(LinePrinter* printer) override;

    // Section [Settings] of the communication settings text; 1 when every key was written.
    int MakeCommParams(const std::string& file);
    void ReadCommParams(const std::string& file);

    uint32_t GetBaudrate();
    // Edits the settings in the page as a dialog of its own; they change only
    // when it ends with OK. The dialog's result, -1 when it cannot be shown.
    int ConfigureDeviceConnection();
    KorCfgDevConnectionDataStorage& Storage();

    // Caret notation and the device's bytes: "^M" is 0x8D and "^J" is 0x8A.
    static std::string ToDeviceBytes(const std::string& caretText);
    static std::string FromDeviceBytes(const std::string& deviceText);
};
