#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KorDevice;
class VkDeviceList;
class VkDeviceMgr;
struct DataTransferInfo;

// The dialogs and windows the project model asks the user interface for. The
// application binds its own; tests bind a fake. Unbound, every question is
// answered as cancelled and nothing is shown.
class ProjectUi {
public:
    // Buttons of the clock dialog.
    static constexpr uint32_t kSendChosenTime = 1120;
    static constexpr uint32_t kSendCurrentTime = 1119;

    // What the clock dialog gave: its send flag, the button that closed it
    // and its date and time fields as typed.
    struct ClockChoice {
        bool send = false;
        uint32_t button = 0;
        std::string year, month, day, hour, minute;
    };

    virtual ~ProjectUi() = default;

    // The file dialog for a parameter file: open (true) or save; path holds
    // the current path and receives the chosen one; filter is the device
    // library's filter text ("text|pattern|...||"). False when cancelled.
    virtual bool ChooseParameterFile(bool open, std::string& path, const std::string& filter) = 0;
    // The cycle time dialog for the device; true (and the edited values)
    // when it ends with OK.
    virtual bool EditDataTransferInfo(KorDevice& device, DataTransferInfo& info) = 0;
    // The clock dialog, modal.
    virtual ClockChoice AskClockTime() = 0;
    // The indicator display dialog, modal.
    virtual void ShowMeasuredValues(VkDeviceMgr& manager, VkDeviceList& devices, bool transferRunning,
                                    const std::string& layoutPath) = 0;
    // The progress window while the project is stored: range 0 to range, step 1.
    virtual void BeginProgress(const std::string& caption, int range) = 0;
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
    // Between the steps of storing a project that show no progress (the
    // device exports): the window may paint and remote reads be answered.
    virtual void KeepResponsive() {}
    // Runs a call of the save that waits for the disk to its end, responsive
    // as above meanwhile. The call touches nothing of this thread's.
    virtual void WaitResponsive(const std::function<void()>& call) { call(); }
    // Runs a wait of the GUI thread on a device exchange (a user's command's,
    // the transfer's stop): a refused remote change is told that an exchange
    // runs, not that a dialog waits.
    virtual void WaitOnExchange(const std::function<void()>& wait) { wait(); }
    // A line in the main window's status bar; an empty one clears it.
    virtual void ShowStatusLine(const std::string& line) = 0;
    // Runs the call later on the user-interface thread; any thread may post.
    virtual void Post(std::function<void()> call) = 0;
};

// Binds the user interface (null unbinds); returns the one bound before.
ProjectUi* SetProjectUi(ProjectUi* ui);
// The bound one, or the one that cancels everything.
ProjectUi& GetProjectUi();
