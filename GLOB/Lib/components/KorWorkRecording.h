/*
 * Declares the energy recording component with its storage and data manager. The component works
 * on the settings in the storage, and the data manager makes that storage and the page that edits
 * it. Settings travel through two file forms: Import and Export, and the ASCII pair for the
 * section shared with other components.
 */
#pragma once

#include "Lib/components/Channels.h"
#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <array>
#include <cstdint>
#include <string>

// Continuous recording of the five energy quantities and their averaging time.

class ZEB_EXPORT KorCfgWorkRecordingDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgWorkRecordingDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;

    int32_t Timebase = 27;                   // "15 min"
    // The slots stand for EPI, EPE, EQI, EQC and ES, in this order.
    std::array<int32_t, 5> RecordingMode{};  // 1: recorded
};

class ZEB_EXPORT KorCfgWorkRecording : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgWorkRecording)
public:
    explicit KorCfgWorkRecording(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorWorkRecording : public VkCfgComp {
    ZEB_DECLARE_CLASS(KorWorkRecording)
public:
    explicit KorWorkRecording(XCfgManager* manager = nullptr);

    // AddRecorderComponents sets 15 here, the number between its continuous and event types.
    void SetType(int32_t type) { m_type = type; }
    int32_t GetType() const { return m_type; }

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    void GetPrintLines(LinePrinter* printer) override;

    // This component's keys of section [ContinuousRecording].
    void MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);

    // Calls the factory for each quantity whose mode is not 0; without a factory it does nothing.
    void GetActiveChannelList(korqdev::ChannelList* list, korqdev::ChannelFactory factory);

    KorCfgWorkRecordingDataStorage& Storage();

private:
    int32_t m_type = 0;
};
