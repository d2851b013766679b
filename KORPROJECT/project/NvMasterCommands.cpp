// The master's commands: the recordings of all devices at once, their
// clocks and the display of all their measured values.
#include "KORPROJECT/project/NvMaster.h"

#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/command/CmdUI.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/device/VkDeviceMgr.h"
#include "VASKO32/log/Log.h"
#include "WVS/errors/ResultCode.h"
#include "WVS/memory/GlbMem.h"

#include <array>
#include <cstdlib>

using namespace nvproject;
using korproject::ShowDevicesErrMsg;
using korproject::ShowErrMsg;

namespace {

// Recording commands given to every device, stopping at the first failure.
struct AllDevicesCommand {
    uint32_t id;
    CommCmdTp code;
    uint32_t errorText;
};

// OnCmdMsg looks a command id up here and passes the row's other two values to RunOnAllDevices, so
// a further command of this kind needs only a row. The three ways of starting share one error
// text.
constexpr std::array kAllDevicesCommands{
    AllDevicesCommand{kIdStopRecording, cmdStopMeasuring, kStrStopFailed},
    AllDevicesCommand{kIdStopAndClear, cmdStopAndClear, kStrStopClearFailed},
    AllDevicesCommand{kIdStartRecording, cmdStartMeasuring, kStrStartFailed},
    AllDevicesCommand{kIdStartAtTime, cmdStartAtTime, kStrStartFailed},
    AllDevicesCommand{kIdStartInInterval, cmdStartInInterval, kStrStartFailed},
};

// The typed time of the clock dialog (seconds 0), or now.
bool ChosenTime(const ProjectUi::ClockChoice& choice, std::time_t& time)
{
    // With any button but kSendChosenTime the typed fields are not read, and this branch cannot
    // fail.
    if (choice.button != ProjectUi::kSendChosenTime) {
        time = plat::Now();
        return true;
    }
    // atoi turns an empty or non-numeric field into 0; LocalTime then decides whether the fields
    // make a time, and its answer is the result.
    auto field = [](const std::string& text) { return std::atoi(text.c_str()); };
    return korqdev::LocalTime(field(choice.year), field(choice.month), field(choice.day), field(choice.hour),
                              field(choice.minute), 0, time);
}

}  // namespace

// A non-null info marks a query for who handles the id: it gets the same true, but nothing runs.
// Ids and codes not taken here go on to NvRoot.
bool NvMaster::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    if (code == CN_COMMAND) {
        for (const AllDevicesCommand& command : kAllDevicesCommands) {
            if (command.id != id)
                continue;
            if (!info)
                RunOnAllDevices(command.code, command.errorText);
            return true;
        }
        if (id == kIdSetAllClocks || id == kIdShowAllValues) {
            if (!info)
                id == kIdSetAllClocks ? SetTimeOnAllDevices() : ShowAllMeasuredValues();
            return true;
        }
    } else if (code == CN_UPDATE_COMMAND_UI && id == kIdSetAllClocks) {
        // Only the "Befehle" popup as a whole; the item keeps its state.
        if (!info)
            static_cast<CCmdUI*>(extra)->EnablePopup(!IsTransferRunning() && !DeviceInUse(*this));
        return true;
    }
    return NvRoot::OnCmdMsg(id, code, extra, info);
}

void NvMaster::RunOnAllDevices(CommCmdTp code, uint32_t errorText)
{
    std::vector<std::string> failed;
    // With continueOnError false the run ends at the first failure, so failed holds at most one
    // name, while the devices before it have already been given the command.
    const uint32_t result = ExecuteOnAllDevices(&KorDevice::ExecuteCommand, code, false, &failed);
    // A time dialog closed without a choice sent nothing and is no failure.
    if (result != 0 && result != korqdev::kNoStartTime)
        ShowDevicesErrMsg(result, LoadString(errorText), failed);
}

// Asks for the time once, then sends it to the devices one after the other, corrected for the time
// the earlier ones took. The first failure ends the loop; clocks set before it are not put back.
void NvMaster::SetTimeOnAllDevices()
{
    const ProjectUi::ClockChoice choice = GetProjectUi().AskClockTime();
    if (!choice.send)
        return;
    // Read after the dialog has closed, so the time the user spent in it does not count as
    // elapsed.
    const uint32_t start = TickCount();
    std::time_t chosen = 0;
    if (!ChosenTime(choice, chosen)) {
        ShowErrMsg(zebutil::kErrInvalidArgument, LoadString(kStrSetTimeFailed));
        return;
    }
    CWaitCursor wait;
    CGlbMem text;
    uint32_t result = 0;
    std::vector<std::string> failed;
    for (NvDevice* node : CollectDevices(*this)) {
        KorDevice* device = node->GetDevice();
        // A node without a device counts as a failure and ends the run, named in the message like
        // one whose command failed.
        if (!device) {
            result = zebutil::kErrWrongState;
            failed.push_back(node->GetName());
            break;
        }
        device->ExecuteCommand(cmdOpen, true, nullptr);
        // Each device gets the chosen time advanced by what has passed since.
        const uint32_t elapsed = (TickCount() - start + 500) / 1000;
        // Adding 500 before the division rounds elapsed to the nearest second: 1499 ms give 1,
        // 1500 ms give 2.
        const std::string setTime = korqdev::TimeText(korqdev::kTimeToSet, chosen + std::time_t(elapsed));
        // One buffer serves all devices; without emptying it, AddTail would append this time to
        // the previous device's text.
        text.SetSize(0);
        text.AddTail(setTime.data(), uint32_t(setTime.size()));
        result = device->ExecuteCommand(cmdSetTime, true, &text);
        vasko32::LogMsgLn("dCountDelta = %u", elapsed);
        if (result != 0) {
            failed.push_back(node->GetName());
            break;
        }
    }
    if (result != 0)
        ShowDevicesErrMsg(result, LoadString(kStrSetTimeFailed), failed);
}

void NvMaster::ShowAllMeasuredValues()
{
    ProjectDocument* document = GetDocument();
    // The layout path handed over below lies in the project folder, which a project has only once
    // it has a file.
    if (!document || !document->IsStored()) {
        AfxMessageBox(LoadString(kStrSaveProjectFirst), MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<VkDeviceList> devices = BuildDeviceList();
    VkDeviceMgr* manager = DeviceMgr::Instance()->GetDeviceMgr(0);
    if (!manager || manager->IsEmpty()) {
        AfxMessageBox(LoadString(kStrNoDevices), MB_ICONEXCLAMATION);
        return;
    }
    // The device list stays owned by this function and is lent to the display for the length of
    // the call.
    GetProjectUi().ShowMeasuredValues(*manager, *devices, IsTransferRunning(), GetLayoutPath());
}
