#pragma once

#include "Lib/components/HarmonicOrders.h"
#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <array>
#include <cstdint>
#include <string>

// The harmonics watched on disturbance for one harmonic quantity, with two
// trigger thresholds each. A child of its event-recording component, which
// edits and prints it.

class ZEB_EXPORT KorCfgDistHarmonicDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgDistHarmonicDataStorage)
public:
    KorCfgDistHarmonicDataStorage();
    void CopyFrom(VkCfgDataStorage* source) override;

    korqdev::HarmonicFlags HarmonicSelection{};
    // Thresholds in base units (% of the fundamental, or A).
    std::array<std::array<double, 2>, 40> HarmonicValue{};
    // Display factors 1, 1000 ("k") or 1000000 ("M").
    std::array<std::array<double, 2>, 40> HarmonicUnitFactor{};
};

class ZEB_EXPORT KorCfgDistHarmonic : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgDistHarmonic)
public:
    explicit KorCfgDistHarmonic(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    // The voltage harmonics start with the usual thresholds, the current ones with none.
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT DistHarmonic : public VkCfgComp {
    ZEB_DECLARE_CLASS(DistHarmonic)
public:
    explicit DistHarmonic(XCfgManager* manager = nullptr);

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    int IsConfigurable() override;
    // The parent prints the harmonics (PrintHarmonics).
    void GetPrintLines(LinePrinter* printer) override;

    // The selection of harmonic index + 1 (index 0 to 39).
    int32_t IsSelected(int32_t index);

    // Keys of section [EventRecording]; the prefix is the parent's ASCII key.
    void MakeASCIIParams(const std::string& file, const std::string& prefix);
    void ReadASCIIParams(const std::string& file, const std::string& prefix);
    // The kind is the parent's ASCII key: "HU" shows "%", others "A".
    void PrintHarmonics(LinePrinter* printer, const std::string& kind);

    KorCfgDistHarmonicDataStorage& Storage();

private:
    std::string Section();
};
