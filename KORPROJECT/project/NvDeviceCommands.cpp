// The device node's commands: the device library's commands on its
// recorder, its parameter files, its connection and transfer settings and
// the display of its measured values, with their menu enabling.
#include "KORPROJECT/project/NvDevice.h"

#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "KORPROJECT/project/TurnHolder.h"
#include "Lib/commands/CommCmdInterface.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/command/CmdUI.h"
#include "PLATFORM/command/Menu.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/files/FileException.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/device/VkDeviceMgr.h"
#include "WVS/errors/ResultCode.h"

#include <algorithm>
#include <array>
#include <memory>

using namespace nvproject;
using korproject::ShowErrMsg;
using korproject::ShowWin32Err;

namespace {

// Commands the device library runs, with the texts of their outcome (0: none).
struct LibraryCommand {
    uint32_t id;
    CommCmdTp code;
    uint32_t errorText;
    uint32_t successText;
};

// OnCmdMsg runs the first row with the wanted id. A new row needs no further code to be run, nor
// to be greyed while the device is in use, because UpdatesItem searches this table as well.
constexpr std::array kLibraryCommands{
    LibraryCommand{kIdSendTime, cmdSetTime, kStrSetTimeFailed, 0},
    LibraryCommand{kIdDeviceState, cmdDeviceState, kStrStateFailed, 0},
    LibraryCommand{kIdIdentification, cmdIdentification, kStrIdentificationFailed, 0},
    LibraryCommand{kIdStopRecording, cmdStopMeasuring, kStrStopFailed, kStrStopped},
    LibraryCommand{kIdStopAndClear, cmdStopAndClear, kStrStopClearFailed, kStrStoppedCleared},
    LibraryCommand{kIdStartRecording, cmdStartMeasuring, kStrStartFailed, kStrStarted},
    LibraryCommand{kIdStartAtTime, cmdStartAtTime, kStrStartFailed, kStrStarted},
    LibraryCommand{kIdStartInInterval, cmdStartInInterval, kStrStartFailed, kStrStarted},
    LibraryCommand{kIdRestart, cmdRestart, kStrRestartFailed, 0},
};

struct NodeCommand {
    uint32_t id;
    void (NvDevice::*run)();
};

// Refused while the master's transfer runs (so is the parameter popup, with
// its first command).
constexpr std::array kIdleOnly{kIdDelete,           kIdOpenParameterFile,   kIdReceiveParameters,
                               kIdSaveParameterFile, kIdSaveParameterFileAs, kIdSendParameters,
                               kIdTransferProperties, kIdConfigureConnection};

// Positions in the context menu's first submenu.
constexpr uint32_t kConnectionItem = 4;
// Counted from 0, so this is the sixth entry. GetContextMenu greys by these positions, and an
// entry inserted above them in the menu shifts both.
constexpr uint32_t kIdentificationItem = 5;

// A parameter file path of this system: a Windows path from an old project
// is only a default for the dialog.
bool IsOwnPath(const std::string& path)
{
    // The empty test comes first because front() on an empty string is undefined. /data/a.par
    // passes, C:\data\a.par fails at its first character and /data\a.par at the backslash.
    return !path.empty() && path.front() == '/' && path.find('\\') == std::string::npos;
}

}  // namespace

// With info set the caller only asks whether the node handles the id: the answer is true, but
// nothing runs and no item is touched. Ids found in neither table, and updates that UpdatesItem
// declines, go on to the base class.
bool NvDevice::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    // Local to this member function because most of the methods it points to are private and
    // cannot be named from the anonymous namespace.
    static const std::array<NodeCommand, 9> kNodeCommands{{
        {kIdEditParameters, &NvDevice::EditParameters},
        {kIdReceiveParameters, &NvDevice::ReceiveParameters},
        {kIdSendParameters, &NvDevice::SendParameters},
        {kIdOpenParameterFile, &NvDevice::OpenParameterFile},
        {kIdSaveParameterFile, &NvDevice::SaveParameterFile},
        {kIdSaveParameterFileAs, &NvDevice::SaveParameterFileAs},
        {kIdConfigureConnection, &NvDevice::ConfigureConnection},
        {kIdTransferProperties, &NvDevice::EditTransferProperties},
        {kIdShowValues, &NvDevice::ShowMeasuredValues},
    }};
    if (code == CN_COMMAND) {
        for (const LibraryCommand& command : kLibraryCommands) {
            if (command.id != id)
                continue;
            if (!info)
                RunDeviceCommand(command.code, command.errorText, command.successText);
            return true;
        }
        for (const NodeCommand& command : kNodeCommands) {
            if (command.id != id)
                continue;
            if (!info)
                (this->*command.run)();
            return true;
        }
    } else if (code == CN_UPDATE_COMMAND_UI && UpdatesItem(id)) {
        // Only for the update code is extra read as a CCmdUI; the command branch leaves it alone.
        if (!info)
            UpdateItem(*static_cast<CCmdUI*>(extra));
        return true;
    }
    return NvComponent::OnCmdMsg(id, code, extra, info);
}

// Decides which items UpdateItem may set. The start, stop and time commands and the value display
// are claimed only while the device is in use; otherwise their update goes to the base class.
bool NvDevice::UpdatesItem(uint32_t id) const
{
    const auto isLibraryCommand = [id](const LibraryCommand& command) { return command.id == id; };
    // A remote exchange greys every command of the device.
    return id == kIdEditParameters || id == kIdDeviceState || id == kIdIdentification ||
           std::find(kIdleOnly.begin(), kIdleOnly.end(), id) != kIdleOnly.end() ||
           (InUse() && (id == kIdShowValues || std::any_of(kLibraryCommands.begin(), kLibraryCommands.end(),
                                                                      isLibraryCommand)));
}

void NvDevice::UpdateItem(CCmdUI& item)
{
    // Both conditions block: a transfer of the whole master and a use of this one device, be it a
    // remote exchange or a connection change.
    const bool idle = !IsTransferRunning() && !InUse();
    if (item.m_nID == kIdEditParameters) {
        // The id may stand for the parameter popup or for a plain item, so the popup is tried
        // first and the item itself is enabled or greyed only when that is refused.
        if (!item.EnablePopup(idle))
            item.Enable(idle);
    } else if (item.m_nID == kIdDeviceState || item.m_nID == kIdIdentification) {
        KorDevice* device = GetDevice();
        CConnectionCfg* cfg = device ? device->GetConnectionCfg() : nullptr;
        // These two stay grey on a Profibus DP connection even when idle. A missing device or
        // configuration does not grey them, so the command can still be chosen and then reports
        // its failure.
        item.Enable(idle && !(cfg && cfg->GetConnectionType() == ConnTypeProfibusDP));
    } else {
        item.Enable(idle);
    }
}

CMenu* NvDevice::GetContextMenu()
{
    CMenu* menu = NvComponent::GetContextMenu();
    if (CMenu* items = menu ? menu->GetSubMenu(0) : nullptr) {
        // The connection entry is greyed by a running transfer or by a use, the identification
        // entry here only by a use.
        items->EnableMenuItem(kConnectionItem,
                              MF_BYPOSITION | (IsTransferRunning() || InUse() ? MF_GRAYED : MF_ENABLED));
        items->EnableMenuItem(kIdentificationItem, MF_BYPOSITION | (InUse() ? MF_GRAYED : MF_ENABLED));
    }
    return menu;
}

bool NvDevice::IsTransferRunning()
{
    // A root of another class, or no root at all, gives null from the cast and counts as no
    // transfer running.
    auto* master = dynamic_cast<NvMaster*>(GetRoot());
    return master && master->IsTransferRunning();
}

void NvDevice::MarkModified()
{
    if (ProjectDocument* document = GetRoot() ? GetRoot()->GetDocument() : nullptr)
        document->SetModifiedFlag(true);
}

void NvDevice::RunDeviceCommand(CommCmdTp code, uint32_t errorId, uint32_t successId)
{
    KorDevice* device = GetDevice();
    // This value stands when there is no device, so the user sees the command's own error text
    // instead of nothing happening.
    uint32_t result = zebutil::kErrWrongState;
    if (device) {
        // Writes to the local result by reference, and the code below reads it at once: whatever
        // runs the lambda must have finished it before returning.
        const auto execute = [&] { result = device->ExecuteCommand(code, false, nullptr); };
        // A command without a dialog is its exchange: the program is busy with it.
        if (CCommCmdInterface::AsksFirst(code, false))
            execute();
        else
            GetProjectUi().WaitOnExchange(execute);
    }
    // A time dialog closed without a choice sent nothing and is no failure.
    if (result != 0 && result != korqdev::kNoStartTime && errorId)
        ShowCommandFailure(result, errorId);
    else if (result == 0 && successId)
        AfxMessageBox(LoadString(successId), MB_OK);
}

// Only a busy result asks for the holder. When no name comes back, the plain box with the result
// code is shown, just as for other failures.
void NvDevice::ShowCommandFailure(uint32_t result, uint32_t errorId)
{
    // Refused as busy: the box names the device whose exchange holds this one or its line.
    const std::string holder = result == korqdev::kJobRunning ? TurnHolderName(*this) : std::string();
    if (holder.empty())
        ShowErrMsg(result, LoadString(errorId));
    else
        korproject::ShowDevicesErrMsg(kDeviceExchangeRuns, LoadString(errorId), {holder});
}

void NvDevice::EditParameters()
{
    CWaitCursor wait;
    if (KorDevice* device = GetDevice()) {
        // The node's name is the leading one: the device gets it before its frame opens. The
        // handler set next holds a pointer to this node, which is why the destructor takes it off
        // the device again.
        device->SetName(GetName());
        // The frame stays open after this returns; a cancelled one changed nothing.
        device->SetFrameAcceptedHandler([this] { MarkModified(); });
        device->Configure(GetName(), 1);
    }
}

void NvDevice::ReceiveParameters()
{
    CWaitCursor wait;
    KorDevice* device = GetDevice();
    const uint32_t result =
        device ? device->ExecuteCommand(cmdReceiveDevicePar, false, nullptr) : zebutil::kErrWrongState;
    if (result != 0)
        ShowCommandFailure(result, kStrReceiveParametersFailed);
    else
        MarkModified();
}

void NvDevice::SendParameters()
{
    CWaitCursor wait;
    KorDevice* device = GetDevice();
    const uint32_t result =
        device ? device->ExecuteCommand(cmdSendDevicePar, false, nullptr) : zebutil::kErrWrongState;
    if (result != 0)
        ShowCommandFailure(result, kStrSendParametersFailed);
}

void NvDevice::OpenParameterFile()
{
    CWaitCursor wait;
    KorDevice* device = GetDevice();
    std::string path = GetParameterFile();
    // The use is tested after the dialog, so one that began while the user was choosing a file
    // still stops the import.
    if (!device || !GetProjectUi().ChooseParameterFile(true, path, ParameterFileFilter()))
        return;
    // The import replaces the connection's configuration.
    if (RefusedWhileInUse(*this))
        return;
    try {
        device->Import(path);
    } catch (const CFileException& failure) {
        // A failed import keeps the former parameter file path and leaves the modified flag as it
        // was.
        ShowWin32Err(failure.m_lOsError, LoadString(kStrSystemError));
        return;
    }
    SetParameterFile(path);
    MarkModified();
}

void NvDevice::SaveParameterFile()
{
    // Without a path of this system there is nothing to save to yet.
    if (!IsOwnPath(GetParameterFile())) {
        SaveParameterFileAs();
        return;
    }
    CWaitCursor wait;
    ExportParameterFile(GetParameterFile());
}

void NvDevice::SaveParameterFileAs()
{
    CWaitCursor wait;
    std::string path = GetParameterFile();
    // The old path is only the dialog's suggestion; cancelling leaves the stored one unchanged.
    if (!GetDevice() || !GetProjectUi().ChooseParameterFile(false, path, ParameterFileFilter()))
        return;
    SetParameterFile(path);
    ExportParameterFile(path);
}

void NvDevice::ExportParameterFile(const std::string& path)
{
    KorDevice* device = GetDevice();
    // Export returns 0 on failure, so a missing device and a failed export end in the same
    // message.
    if (!device || device->Export(path) == 0)
        AfxMessageBox(LoadString(kStrParametersNotSaved), MB_ICONSTOP | MB_OK);
}

std::string NvDevice::ParameterFileFilter()
{
    VkDeviceMgr* manager = DeviceMgr::Instance()->GetDeviceMgr(0);
    return manager ? manager->GetFileFilter() : std::string();
}

void NvDevice::ConfigureConnection()
{
    // Refusing first also protects the mark: the guard below resets the use to 0, which would
    // otherwise wipe out the id of a running exchange.
    if (RefusedWhileInUse(*this))
        return;
    if (KorDevice* device = GetDevice()) {
        // The dialog lets go of the connection at its start and may delete its
        // configuration at its end: no exchange starts on it meanwhile, and
        // the mark goes however the dialog ends.
        const struct Marked {
            NvDevice& node;
            // Runs at the end of the enclosing if block, also when the dialog throws, so the mark
            // is already gone when the views are updated below.
            ~Marked() { node.SetUse(0); }
        } marked{*this};
        SetUse(kConnectionChange);
        device->ConfigureConnection();
    }
    if (ProjectDocument* document = GetRoot() ? GetRoot()->GetDocument() : nullptr) {
        // Done whether or not the dialog changed anything, since its outcome is not asked for
        // here.
        document->UpdateAllViews();
        document->SetModifiedFlag(true);
    }
}

void NvDevice::EditTransferProperties()
{
    KorDevice* device = GetDevice();
    if (!device)
        return;
    DataTransferInfo info;
    device->GetDataTransferInfo(info);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // A start in the past is moved to the present before the dialog shows it: at 10:15, a stored
    // start of 08:00 the same day becomes 10:15, while 12:00 stays.
    if (info.Start < now)
        info.Start = now;
    // Works on a copy of the settings; only an accepted dialog writes them back and marks the
    // project modified.
    if (!GetProjectUi().EditDataTransferInfo(*device, info))
        return;
    device->SetDataTransferInfo(info);
    MarkModified();
}

void NvDevice::ShowMeasuredValues()
{
    NvRoot* root = GetRoot();
    ProjectDocument* document = root ? root->GetDocument() : nullptr;
    // The layout file lies below the project's folder, so the project must have been stored once
    // before there is a path for it.
    if (!document || !document->IsStored()) {
        AfxMessageBox(LoadString(kStrSaveProjectFirst), MB_ICONINFORMATION);
        return;
    }
    VkDeviceMgr* manager = DeviceMgr::Instance()->GetDeviceMgr(0);
    KorDevice* device = GetDevice();
    if (!manager || !device)
        return;
    device->SetName(GetName());
    // For a base path /p and id 7 this is /p/DEV7/DEV7.lay.
    const std::string layout = GetLayoutPath(document->GetProjectBasePath());
    VkDeviceList devices;
    auto* entry = new VkDeviceInfo;
    entry->m_type = 0;
    // The display gets the device by its handle and the manager passed along, not by pointer; the
    // list holds just this one device.
    entry->m_id = GetDeviceHandle();
    devices.Add(entry);
    GetProjectUi().ShowMeasuredValues(*manager, devices, IsTransferRunning(), layout);
}
