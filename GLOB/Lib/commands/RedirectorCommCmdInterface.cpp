/*
 * Runs the commands of a device that sits behind a redirector by sending them as requests to the
 * remote side. A typical command goes through RemotePair: in the device's turn it sends cmdOpen,
 * then the command itself, and afterwards evaluates the reply. SendRemoteCommand sees to the local
 * line and builds the request, and SendRequest sends it and strips the head of the reply. Time and
 * parameter commands check their input locally before anything goes out.
 */
#include "Lib/commands/RedirectorCommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "Lib/commands/CommandTables.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/TextBuffer.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/dialogs/ReadIdentificationRedirDlg.h"
#include "Lib/dialogs/SendTimeRedirDlg.h"
#include "Lib/status/DeviceStateRedirDlg.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "WVS/memory/GlbMem.h"

#include <atomic>

using namespace korqdev;

namespace {

// Shared by all interfaces of this kind and read anew for each request; atomic, so it may be
// changed while another thread sends.
std::atomic<uint32_t> g_RequestTimeoutMs{CRedirectorCommCmdInterface::kRequestTimeoutMs};

constexpr DWORD kNoTargetKey = 0;
constexpr int kNoJobParameter = -1;

}  // namespace

void CRedirectorCommCmdInterface::SetRequestTimeoutMs(uint32_t ms) { g_RequestTimeoutMs = ms; }

bool CRedirectorCommCmdInterface::CanExecuteCommand(CommCmdTp command)
{
    return CarriesCommand(GetInterfaceType(), command);
}

uint32_t CRedirectorCommCmdInterface::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    // The two transmission commands are handled here; the others take the shared dispatch.
    switch (command) {
    case cmdRemoteStopTransmission: return RemoteStopTransmission();
    case cmdRemoteStartTransmission: return RemoteStartTransmission();
    default: return RunOfKind(command, silent, text);
    }
}

CReDirConnectionCfg* CRedirectorCommCmdInterface::Configuration()
{
    // Null without a device, and also for a configuration of another kind. RedirConnection passes
    // the null on, and Open, Close and SendRequest answer it with kNotSupported.
    return m_pDevice ? dynamic_cast<CReDirConnectionCfg*>(m_pDevice->GetConnectionCfg()) : nullptr;
}

CRedirConnection* CRedirectorCommCmdInterface::RedirConnection()
{
    CReDirConnectionCfg* cfg = Configuration();
    return cfg ? cfg->GetRedirConnection() : nullptr;
}

uint32_t CRedirectorCommCmdInterface::Open(bool)
{
    CWaitCursor wait;
    CRedirConnection* conn = RedirConnection();
    if (!conn)
        return kNotSupported;
    CPort* port = nullptr;
    conn->GetInfo(port);
    // An open port is taken as it is, so the data transfer is not started a second time. That lets
    // SendRemoteCommand call Open before each request.
    if (port && port->IsOpen())
        return comm::kOk;
    const uint32_t result = Configuration()->Open();
    return result == comm::kOk ? conn->StartDataTransfer() : result;
}

uint32_t CRedirectorCommCmdInterface::Close(bool)
{
    CWaitCursor wait;
    // Sent while the line can still carry it. SendRemoteCommand opens a closed line for this
    // first, and its result is dropped so that a silent remote side does not keep the local line
    // open.
    SendRemoteCommand(cmdClose, nullptr, nullptr);  // the remote side closes its device
    CRedirConnection* conn = RedirConnection();
    if (!conn)
        return kNotSupported;
    conn->StopDataTransfer();
    return Configuration()->Close();
}

uint32_t CRedirectorCommCmdInterface::SendRequest(const CGlbMem& request, CGlbMem* reply)
{
    CRedirConnection* conn = RedirConnection();
    if (!conn)
        return kNotSupported;
    CommResTp res;
    const uint32_t result = conn->DoSWDevJob(request.GetPtr(), request.GetSize(), res,
                                             g_RequestTimeoutMs, nullptr, CReDirConnectionCfg::kRedirShareId,
                                             kNoTargetKey, kNoJobParameter);
    // The payload is appended even when the job failed, because RemoteCommandResult looks at
    // result and payload together. A reply no longer than its head adds nothing, and a failed
    // append replaces the job's own result.
    const uint32_t size = res.m_Reply.GetSize();
    if (reply && res.m_Reply.GetPtr() && size > kReplyHeadSize &&
        !reply->AddTail(res.m_Reply.GetPtr() + kReplyHeadSize, size - kReplyHeadSize))
        return comm::kOutOfMemory;
    return result;
}

uint32_t CRedirectorCommCmdInterface::SendRemoteCommand(CommCmdTp command, const CGlbMem* text, CGlbMem* reply)
{
    CWaitCursor wait;
    const uint32_t result = Open(true);
    if (result != comm::kOk)
        return result;
    // Not null here: Open succeeds only with a configuration of this kind.
    CReDirConnectionCfg* cfg = Configuration();
    CGlbMem request;
    if (!MakeExecDevCmdRequest(uint32_t(cfg->Settings().DeviceID), command, text, request))
        return comm::kOutOfMemory;
    return SendRequest(request, reply);
}

uint32_t CRedirectorCommCmdInterface::RemotePair(CommCmdTp command, const std::string* text,
                                                 RemoteCommandReply& reply)
{
    CGlbMem request, payload;
    if (text && !AppendText(&request, *text))
        return comm::kOutOfMemory;
    // Tells a turn that never came from a command that failed. In the first case nothing was sent,
    // so the result of InTurn is returned as it is; in the second, RemoteCommandResult evaluates
    // it, a failed cmdOpen included.
    bool asked = false;  // the turn came
    const uint32_t result = InTurn([&] {
        asked = true;
        // Open and command share one turn, so no other exchange of the device comes between them.
        // The command is left out when the open fails.
        const uint32_t opened = SendRemoteCommand(cmdOpen, nullptr, nullptr);
        return opened == comm::kOk ? SendRemoteCommand(command, text ? &request : nullptr, &payload) : opened;
    });
    return asked ? RemoteCommandResult(result, payload, reply) : result;
}

uint32_t CRedirectorCommCmdInterface::RemotePair(CommCmdTp command)
{
    // For commands where only the result matters; the text of the reply is dropped.
    RemoteCommandReply reply;
    return RemotePair(command, nullptr, reply);
}

uint32_t CRedirectorCommCmdInterface::Login(bool) { return RemotePair(cmdLogin); }

uint32_t CRedirectorCommCmdInterface::Logout(bool) { return RemotePair(cmdLogout); }

uint32_t CRedirectorCommCmdInterface::StartMeasuring(bool) { return RemotePair(cmdStartMeasuring); }

uint32_t CRedirectorCommCmdInterface::StopMeasuring(bool) { return RemotePair(cmdStopMeasuring); }

uint32_t CRedirectorCommCmdInterface::StopMeasuringAndClear(bool) { return RemotePair(cmdStopAndClear); }

uint32_t CRedirectorCommCmdInterface::RestartDevice(bool) { return RemotePair(cmdRestart); }

uint32_t CRedirectorCommCmdInterface::SendFirmware(bool, CGlbMem*) { return kNotSupported; }

uint32_t CRedirectorCommCmdInterface::RemoteStart(CommCmdTp command, const std::string& text)
{
    CGlbMem request, payload;
    if (!AppendText(&request, text))
        return comm::kOutOfMemory;
    // Stays false both when the turn never came and when the remote open failed. Unlike in
    // RemotePair, a failed open is therefore returned directly and not evaluated as a reply.
    bool sent = false;  // the open went through: the reply tells
    const uint32_t result = InTurn([&] {
        const uint32_t opened = SendRemoteCommand(cmdOpen, nullptr, nullptr);
        if (opened != comm::kOk)
            return opened;
        sent = true;
        return SendRemoteCommand(command, &request, &payload);
    });
    if (!sent)
        return result;
    RemoteCommandReply reply;
    return RemoteCommandResult(result, payload, reply);
}

uint32_t CRedirectorCommCmdInterface::StartMeasuringAtTime(bool silent, CGlbMem* text)
{
    // A silent call can ask nobody for a time, so without a buffer it ends as done and sends
    // nothing.
    if (silent && !text)
        return comm::kOk;
    std::time_t start = 0;
    const uint32_t result = StartTimeOf(silent, text, start);
    return result == comm::kOk ? RemoteStart(cmdStartAtTime, TimeText(kTimeToStart, start)) : result;
}

uint32_t CRedirectorCommCmdInterface::StartMeasuringInInterval(bool silent, CGlbMem* text)
{
    if (silent && !text)
        return comm::kOk;
    std::time_t start = 0, stop = 0;
    bool chosen = false;
    uint32_t result = IntervalOf(silent, text, start, stop, chosen);
    // kOk without a choice also ends here: no interval was picked, so nothing is sent and the call
    // counts as done.
    if (result != comm::kOk || !chosen)
        return result;
    int32_t minutes = 0;
    // The minutes serve only as a check; what goes out are the two times themselves.
    if ((result = IntervalMinutes(start, stop, minutes)) != comm::kOk)
        return result;  // refused before anything goes out
    return RemoteStart(cmdStartInInterval,
                       TimeText(kTimeToStartInterval, start) + TimeText(kTimeToStopInterval, stop));
}

uint32_t CRedirectorCommCmdInterface::SendDeviceParams(bool, CGlbMem* text)
{
    std::string bytes;
    // Takes the caller's text if there is one, else a text the local model writes. A caller's text
    // without a key line is refused before the remote side hears of it.
    if (const uint32_t made = ParamsToSend(text, bytes); made != comm::kOk)
        return made;
    RemoteCommandReply reply;
    uint32_t result = RemotePair(cmdSendDevicePar, &bytes, reply);
    if (result != comm::kOk || !HasText(text))
        return result;
    // The remote model took the text; the local one follows.
    return TakeParams(bytes);
}

uint32_t CRedirectorCommCmdInterface::ReceiveDeviceParams(bool silent, CGlbMem* text)
{
    if (!m_pDevice)
        return kNotSupported;
    RemoteCommandReply reply;
    const uint32_t result = RemotePair(cmdReceiveDevicePar, nullptr, reply);
    // RemotePair is through with its turn by now. TakeReceivedParams may ask the user first and
    // then takes a turn of its own to change the model.
    return result == comm::kOk ? TakeReceivedParams(silent, text, reply.text) : result;
}

uint32_t CRedirectorCommCmdInterface::SetDeviceTime(bool silent, CGlbMem* text)
{
    CSendTimeRedirDlg dlg(this, m_pDevice);
    return SetTimeWith(dlg, silent, text);
}

uint32_t CRedirectorCommCmdInterface::ReadIdentification(bool silent, CGlbMem* text)
{
    // Only the dialog differs from the base command: IdentifyWith shows it or, when silent, has it
    // fetch the answer into the text. ReadDeviceState below works the same way with StateWith.
    CReadIdentificationRedirDlg dlg(this, m_pDevice);
    return IdentifyWith(dlg, silent, text);
}

uint32_t CRedirectorCommCmdInterface::ReadDeviceState(bool silent, CGlbMem* text)
{
    CDeviceStateRedirDlg dlg(this, m_pDevice);
    return StateWith(dlg, silent, text);
}

uint32_t CRedirectorCommCmdInterface::Transmission(bool start)
{
    CWaitCursor wait;
    // Only the local line is needed: no cmdOpen goes to the remote device first, and no reply
    // payload is collected.
    const uint32_t result = Open(true);
    if (result != comm::kOk)
        return result;
    CGlbMem request;
    return MakeTransmissionRequest(start, request) ? SendRequest(request, nullptr) : comm::kOutOfMemory;
}

uint32_t CRedirectorCommCmdInterface::RemoteStopTransmission() { return Transmission(false); }

uint32_t CRedirectorCommCmdInterface::RemoteStartTransmission() { return Transmission(true); }
