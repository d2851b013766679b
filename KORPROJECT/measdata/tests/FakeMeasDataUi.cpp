/*
 * Stands in for the dialogs and the progress window of a command: a dialog call records what was
 * asked and returns the answer the test has set. FakeProgress writes into the log of the
 * FakeMeasDataUi that made it, so that object must outlive it.
 */
#include "KORPROJECT/measdata/tests/FakeMeasDataUi.h"

namespace measdata::testing {
namespace {

class FakeProgress : public MeasDataProgress {
public:
    explicit FakeProgress(FakeMeasDataUi& ui) : m_ui(ui) {}
    ~FakeProgress() override { m_ui.log.push_back("deleted"); }
    void SetRange(int lower, int upper) override
    {
        m_ui.log.push_back("range " + std::to_string(lower) + " " + std::to_string(upper));
    }
    void SetStep(int step) override { m_ui.log.push_back("step " + std::to_string(step)); }
    void SetTitle(const std::string& title) override { m_ui.log.push_back("title " + title); }
    void Show() override { m_ui.log.push_back("show"); }
    void Hide() override { m_ui.log.push_back("hide"); }
    // Steps are counted, not logged, so the log stays a short list that a test can compare whole.
    void StepIt() override { ++m_ui.steps; }

private:
    FakeMeasDataUi& m_ui;
};

}  // namespace

std::optional<std::string> FakeMeasDataUi::ChooseFile(const std::string& filter, const std::string& folder)
{
    filterAsked = filter;
    folderAsked = folder;
    return chosenFile;
}

std::optional<MeasDataUi::Period> FakeMeasDataUi::ChoosePeriod(const VkTime& first, const VkTime& last,
                                                               uint32_t helpId)
{
    presetAsked = Period{first, last};
    helpIdAsked = helpId;
    // keepPreset wins over chosenPeriod, even when that is unset to cancel.
    return keepPreset ? presetAsked : chosenPeriod;
}

std::unique_ptr<MeasDataProgress> FakeMeasDataUi::CreateProgress()
{
    log.push_back("created");
    return std::make_unique<FakeProgress>(*this);
}

}  // namespace measdata::testing
