#pragma once

#include "KORPROJECT/measdata/MeasDataUi.h"

#include <optional>
#include <string>
#include <vector>

namespace measdata::testing {

// Answers the file and period dialogs as set and logs what the progress
// windows were asked.
class FakeMeasDataUi : public MeasDataUi {
public:
    std::optional<std::string> chosenFile;
    std::optional<Period> chosenPeriod;  // none: cancel
    bool keepPreset = false;             // answer with the preset period

    std::vector<std::string> log;        // "range 0 9", "step 1", "title ...", "show", "hide", "steps 4"
    std::string filterAsked;
    std::string folderAsked;
    std::optional<Period> presetAsked;
    uint32_t helpIdAsked = 0;
    int steps = 0;

    std::optional<std::string> ChooseFile(const std::string& filter, const std::string& folder) override;
    std::optional<Period> ChoosePeriod(const VkTime& first, const VkTime& last, uint32_t helpId) override;
    std::unique_ptr<MeasDataProgress> CreateProgress() override;
};

}  // namespace measdata::testing
