#pragma once

#include "Lib/components/Channels.h"
#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <array>
#include <cstdint>
#include <string>

// Continuous recording of one quantity: which rows (phases, sum) are recorded,
// with or without minimum and maximum, over which averaging time, and for the
// harmonics which orders from 1 to 40.

class ZEB_EXPORT KorCfgContinuousRecordingDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgContinuousRecordingDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;

    int32_t Timebase = 24;                   // code of a time-base row
    std::array<int32_t, 4> RecordingMode{};  // 0 off, 1 on, 2 on with min/max
    std::array<int32_t, 40> Harmonics{};     // element k: order k + 1 selected
};

class ZEB_EXPORT KorCfgContinuousRecording : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgContinuousRecording)
public:
    explicit KorCfgContinuousRecording(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    // The defaults of the owner's quantity type.
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorContinuousRecording : public VkCfgComp {
    ZEB_DECLARE_CLASS(KorContinuousRecording)
public:
    using Names = std::array<std::string, 4>;  // row labels

    explicit KorContinuousRecording(XCfgManager* manager = nullptr);

    // The quantity type (1, 3 to 14); it also chooses the section's quantity key.
    void SetType(int32_t type);
    int32_t GetType() const { return m_type; }

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    void GetPrintLines(LinePrinter* printer) override;

    // This component's keys of section [ContinuousRecording] of the device's parameter text.
    void MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);

    // Appends this component's channels; nothing without a factory.
    void GetActiveChannelList(korqdev::ChannelList* list, korqdev::ChannelFactory factory);

    std::string GetASCIIKey() const;
    // The names of the four rows in the net mode; empty: not recorded.
    Names GetChannelNames(int32_t netMode);
    // The ASCII key and the channel range of the type.
    std::string GetChannelRange(double& min, double& max);

    KorCfgContinuousRecordingDataStorage& Storage();

private:
    void AddChannel(korqdev::ChannelFactory factory, korqdev::ChannelList* list, int32_t pnu,
                    int32_t subIndex, const std::string& extra, double min, double max,
                    int32_t averageTime);

    int32_t m_type = 0;
    std::string m_quantityKey;
};
