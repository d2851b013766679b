#pragma once

#include "Lib/components/Channels.h"
#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgCtr.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <array>
#include <cstdint>
#include <string>

class DistHarmonic;

// Recording on disturbance of one quantity: the monitored positions (three
// phases or lines and the sum), the averaging time and up to five trigger
// thresholds per position. The harmonic quantities keep their thresholds in
// a DistHarmonic child.

class ZEB_EXPORT KorCfgDistortionRecordingDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgDistortionRecordingDataStorage)
public:
    KorCfgDistortionRecordingDataStorage();
    void CopyFrom(VkCfgDataStorage* source) override;

    int32_t Timebase = 15;
    std::array<int32_t, 4> RecordingMode{};  // 1: position monitored
    // Thresholds in base units, and their display factors 1, 1000 or 1000000.
    std::array<std::array<double, 5>, 4> TriggerValue{};
    std::array<std::array<double, 5>, 4> UnitFactor{};
};

class ZEB_EXPORT KorCfgDistortionRecording : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgDistortionRecording)
public:
    explicit KorCfgDistortionRecording(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    // The defaults of the owner's type.
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorDistortionRecording : public VkCfgCtr {
    ZEB_DECLARE_CLASS(KorDistortionRecording)
public:
    using Labels = std::array<std::string, 4>;

    explicit KorDistortionRecording(XCfgManager* manager = nullptr);

    // The type (16 to 26); it also chooses the section's quantity key.
    void SetType(int32_t type);
    int32_t GetType() const { return m_type; }
    const std::string& GetQuantityKey() const { return m_quantityKey; }

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    void GetPrintLines(LinePrinter* printer) override;

    // The ASCII key, the unit and the number of thresholds of the type.
    std::string GetKeyAndUnit(std::string& unit, int32_t& count) const;
    // The position labels of the parameter text in the net mode; empty: off.
    Labels GetPhaseLabels(int32_t netMode);
    void GetRange(std::string& unit, double& min, double& max);

    // This component's keys of section [EventRecording], its harmonics' with them.
    void MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);

    void GetActiveChannelList(korqdev::ChannelList* list, korqdev::ChannelFactory factory);

    KorCfgDistortionRecordingDataStorage& Storage();
    // The "Oberschwingungen" child of the harmonic types, else null.
    DistHarmonic* Harmonics();

private:
    void PrintPositions(LinePrinter* printer, const Labels& labels);

    int32_t m_type = 0;
    std::string m_quantityKey;
};
