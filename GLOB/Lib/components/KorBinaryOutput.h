#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <cstdint>
#include <string>

// One of the two binary outputs: what it signals and the value it needs.

class ZEB_EXPORT KorCfgBinaryOutputDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgBinaryOutputDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;

    int32_t BinaryOpMode =
        1;             // 0 off, 1 active, 2-6 energy pulses, 7 power direction, 8 cos phi, 9 dip
    double Power = 0;  // energy per pulse, modes 2 to 6
    double cosphi = 0.85;  // threshold, mode 8
};

class ZEB_EXPORT KorCfgBinaryOutput : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgBinaryOutput)
public:
    explicit KorCfgBinaryOutput(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    // Output 1 starts as "device active", output 2 as "voltage dip".
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorBinaryOutput : public VkCfgComp {
    ZEB_DECLARE_CLASS(KorBinaryOutput)
public:
    explicit KorBinaryOutput(XCfgManager* manager = nullptr);

    // The output number, 1 or 2.
    void SetType(int32_t type) { m_type = type; }
    int32_t GetType() const { return m_type; }

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    void GetPrintLines(LinePrinter* printer) override;

    // Section [BinaryOutput1] or [BinaryOutput2] of the device's parameter text.
    void MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);

    KorCfgBinaryOutputDataStorage& Storage();

    // The text of an output mode; empty for an unknown mode.
    static std::string ModeText(int32_t mode);

private:
    int32_t m_type = 0;
};
