/*
 * Runs the device commands as framed sequences: take the device's turn, open, log in, do the step,
 * log out. RunCommand picks the virtual method for a command value, and most methods here hand
 * Framed a small step on the connection. Open and Close come from the derived kinds, which can use
 * OpenConfiguration and CloseConfiguration for them. Login and Logout are bare telegrams that
 * neither open the connection nor take the turn, so Framed can call them while it holds it.
 */
#include "Lib/commands/CommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "Lib/commands/CommandTables.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevConnection.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/sync/Thread.h"
#include "WVS/memory/GlbMem.h"

using namespace korqdev;

namespace {

constexpr size_t kPasswordLength = 8;

// Commands that show a window whatever silent says, and those that show one
// when they are not silent.
bool ShowsWindow(CommCmdTp command, bool silent)
{
    switch (command) {
    case cmdMeasuredValues:
    case cmdCalibrate:
    case cmdBusAddress:
    case cmdSendFirmware:
        return true;
    case cmdSendDevicePar:
    case cmdReceiveDevicePar:
    case cmdSetTime:
    case cmdStartAtTime:
    case cmdStartInInterval:
    case cmdIdentification:
    case cmdSendCommPar:
    case cmdReceiveCommPar:
    case cmdDeviceState:
        return !silent;
    default:
        return false;
    }
}

}  // namespace

// Narrower than ShowsWindow: sending device parameters and sending or receiving connection
// settings may show a window but are not listed here, so the caller holds the turn throughout
// those. A command added to one switch needs a decision in the other.
bool CCommCmdInterface::AsksFirst(CommCmdTp command, bool silent)
{
    switch (command) {
    case cmdMeasuredValues:  // a window whatever silent says
    case cmdCalibrate:
    case cmdBusAddress:
    case cmdSendFirmware:
        return true;
    case cmdReceiveDevicePar:  // whether the model takes what came
    case cmdSetTime:
    case cmdStartAtTime:
    case cmdStartInInterval:
    case cmdIdentification:
    case cmdDeviceState:
        return !silent;
    default:
        return false;
    }
}

uint32_t CCommCmdInterface::RunCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    // Qt can make no window off its thread: refuse before anything opens.
    if (ShowsWindow(command, silent) && !plat::IsGuiThread())
        return kNotSupported;
    // The calls are virtual, so a kind's own override runs. An unlisted value ends in
    // kNotSupported.
    switch (command) {
    case cmdOpen: return Open(silent);
    case cmdClose: return Close(silent);
    case cmdSendDevicePar: return SendDeviceParams(silent, text);
    case cmdReceiveDevicePar: return ReceiveDeviceParams(silent, text);
    case cmdSetTime: return SetDeviceTime(silent, text);
    case cmdStartMeasuring: return StartMeasuring(silent);
    case cmdStartAtTime: return StartMeasuringAtTime(silent, text);
    case cmdStartInInterval: return StartMeasuringInInterval(silent, text);
    case cmdStopMeasuring: return StopMeasuring(silent);
    case cmdStopAndClear: return StopMeasuringAndClear(silent);
    case cmdMeasuredValues: return ShowMeasuredValues(silent);
    case cmdCalibrate: return CalibrateDevice(silent);
    case cmdBusAddress: return SetBusAddress(silent);
    case cmdIdentification: return ReadIdentification(silent, text);
    // The caller's text is not passed on for this command.
    case cmdSendFirmware: return SendFirmware(silent, nullptr);
    case cmdSendCommPar: return SendCommParams(silent);
    case cmdReceiveCommPar: return ReceiveCommParams(silent);
    case cmdLogin: return Login(silent);
    case cmdLogout: return Logout(silent);
    case cmdDeviceState: return ReadDeviceState(silent, text);
    case cmdRestart: return RestartDevice(silent);
    default: return kNotSupported;
    }
}

// The table is asked with the kind's own GetInterfaceType, so a command the kind does not run is
// refused before anything opens.
uint32_t CCommCmdInterface::RunOfKind(CommCmdTp command, bool silent, CGlbMem* text)
{
    return RunsCommand(GetInterfaceType(), command) ? RunCommand(command, silent, text) : kNotSupported;
}

uint32_t CCommCmdInterface::OpenConfiguration()
{
    CWaitCursor wait;
    CKorQDevConnection* conn = Connection();
    if (!conn)
        return kNotSupported;
    // Stays null when the connection names no port. A port that is already open counts as success,
    // which lets each framed command call Open again although the one before left the connection
    // open.
    CPort* port = nullptr;
    conn->GetInfo(port);
    if (port && port->IsOpen())
        return comm::kOk;
    // m_pDevice needs no check here, since Connection gives null without a device.
    CConnectionCfg* cfg = m_pDevice->GetConnectionCfg();
    return cfg ? cfg->Open() : kNotSupported;
}

uint32_t CCommCmdInterface::CloseConfiguration()
{
    CWaitCursor wait;
    CConnectionCfg* cfg = m_pDevice ? m_pDevice->GetConnectionCfg() : nullptr;
    if (!Connection() || !cfg)
        return kNotSupported;
    return cfg->Close();
}

CKorQDevConnection* CCommCmdInterface::Connection()
{
    return m_pDevice ? m_pDevice->GetConnection() : nullptr;
}

// The connection is looked up inside the step, after open and login. If there is none then, the
// result is kNotSupported and the logout still follows.
uint32_t CCommCmdInterface::Framed(const std::function<uint32_t(CKorQDevConnection&)>& step)
{
    return Framed([&]() -> uint32_t {
        CKorQDevConnection* conn = Connection();
        return conn ? step(*conn) : kNotSupported;
    });
}

uint32_t CCommCmdInterface::InTurn(const std::function<uint32_t()>& step)
{
    if (!m_pDevice)
        return kNotSupported;
    // The turn is held by this scope until the step has returned, so a step must not wait for the
    // user.
    const DeviceTurn::Scope turn(m_pDevice->Turn());
    return turn.Got() ? step() : kJobRunning;
}

uint32_t CCommCmdInterface::Framed(const std::function<uint32_t()>& step)
{
    return InTurn([&]() -> uint32_t {
        // Open and Login are told to be silent whatever the command was given. A failed open ends
        // here, with no telegram sent.
        uint32_t result = Open(true);
        if (result != comm::kOk)
            return result;
        result = Login(true);
        if (result != comm::kOk)
            return result;  // the connection stays open, without a logout
        // The step's result is kept across the logout, so a failed logout does not turn a good
        // command into a failed one.
        result = step();
        Logout(true);
        return result;
    });
}

uint32_t CCommCmdInterface::ShowDialogOfDevice(const std::function<void()>& show)
{
    // The empty step proves that the device can be reached and logged in to. Its turn has been
    // given back before show runs, so the dialog's Exchange calls can take it.
    const uint32_t reached = Framed([] { return comm::kOk; });
    if (reached == comm::kOk)
        show();
    return reached;
}

uint32_t CCommCmdInterface::Exchange(const std::function<uint32_t()>& step) { return Framed(step); }

uint32_t CCommCmdInterface::ShortTelegram(const std::string& payload)
{
    CKorQDevConnection* conn = Connection();
    if (!conn)
        return kNotSupported;
    CGlbMem request;
    // A payload that cannot be stored ends the call before anything is sent.
    if (!request.AddTail(payload.data(), uint32_t(payload.size())))
        return comm::kOutOfMemory;
    CommResTp res;
    return conn->ExchangeTelegram(&request, &res, kShortTelegramTimeoutMs);
}

uint32_t CCommCmdInterface::Login(bool)
{
    CWaitCursor wait;
    if (!m_pDevice)
        return kNotSupported;
    std::string password = m_pDevice->GetPassword();
    // Pads with blanks or cuts to exactly eight characters: "abc" gets five blanks, and a ninth
    // character is dropped.
    password.resize(kPasswordLength, ' ');
    return ShortTelegram(CommandPayload("L0", password));
}

uint32_t CCommCmdInterface::Logout(bool) { return ShortTelegram(CommandPayload("L1", "")); }

// Reading the status is framed like a command, so it also opens the connection and logs in, and it
// fails with kJobRunning while the turn is taken.
uint32_t CCommCmdInterface::GetLastStatus(KorQStatus** out)
{
    return Framed([&](CKorQDevConnection& conn) { return conn.GetLastStatus(out); });
}

uint32_t CCommCmdInterface::StartMeasuring(bool)
{
    return Framed([](CKorQDevConnection& conn) { return conn.StartMeasuring(nullptr, nullptr); });
}

uint32_t CCommCmdInterface::StopMeasuring(bool)
{
    return Framed([](CKorQDevConnection& conn) { return conn.StopMeasuring(false); });
}

// Differs from StopMeasuring in the flag alone, so stopping and clearing are one step under one
// login.
uint32_t CCommCmdInterface::StopMeasuringAndClear(bool)
{
    return Framed([](CKorQDevConnection& conn) { return conn.StopMeasuring(true); });
}

uint32_t CCommCmdInterface::RestartDevice(bool)
{
    return Framed([](CKorQDevConnection& conn) { return conn.Restart(); });
}
