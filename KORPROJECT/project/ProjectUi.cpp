#include "KORPROJECT/project/ProjectUi.h"

namespace {

class CancellingUi final : public ProjectUi {
public:
    bool ChooseParameterFile(bool, std::string&, const std::string&) override { return false; }
    bool EditDataTransferInfo(KorDevice&, DataTransferInfo&) override { return false; }
    ClockChoice AskClockTime() override { return {}; }
    void ShowMeasuredValues(VkDeviceMgr&, VkDeviceList&, bool, const std::string&) override {}
    void BeginProgress(const std::string&, int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    void ShowStatusLine(const std::string&) override {}
    // Nothing to show it on: the call is dropped.
    void Post(std::function<void()>) override {}
};

// Not owned: whoever binds an interface keeps it alive until it is unbound.
ProjectUi* g_bound = nullptr;

}  // namespace

ProjectUi* SetProjectUi(ProjectUi* ui)
{
    ProjectUi* const before = g_bound;
    g_bound = ui;
    return before;
}

ProjectUi& GetProjectUi()
{
    static CancellingUi cancelling;
    return g_bound ? *g_bound : cancelling;
}
