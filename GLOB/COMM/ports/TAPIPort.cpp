/*
 * Carries a port over a modem line. A job start changes the port state and wakes the port thread.
 * The thread's phase steps then poll the line through m_TAPIApp until the call is connected, fails
 * or is hung up, and that outcome ends the job. Once connected, the line's tty feeds PullInput,
 * which decodes bytes into m_RxBuffer for Rcv and raises m_NewData for WaitForPortEv. The port
 * lock guards this state; where a line record's lock is needed as well, the port lock is taken
 * first.
 */
#include "COMM/ports/TAPIPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/tapi/ModemWaits.h"
#include "COMM/tapi/TAPIResults.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <utility>

using namespace comm;

namespace {

constexpr uint32_t kLogTrace = 256;
constexpr size_t kTAPIPortReadChunk = 4096;
constexpr size_t kTAPIPortRxLimit = 0x10000;  // what a driver would buffer
constexpr DWORD kNoLineWait = 64;     // WaitForPortEv of a port without line

}  // namespace

CTAPIApp CTAPIPort::m_TAPIApp;

CTAPIPort::CTAPIPort()
{
    // The modem list comes up with the first modem port; a failed start is
    // reported by the port's Init.
    m_TAPIApp.InitApp();
}

CTAPIPort::~CTAPIPort()
{
    // The thread releases the line without hanging up (Do_DestroyPort).
    Destroy();
}

// The manager is static, so this stops the event thread for all modem ports of the process at
// once.
void CTAPIPort::ReleaseAPI() { m_TAPIApp.StopEventThread(); }

DWORD CTAPIPort::InitTAPIApp() { return m_TAPIApp.InitApp(); }

DWORD CTAPIPort::GetNrOfDevs() { return m_TAPIApp.GetNrOfDevs(); }

DWORD CTAPIPort::GetDeviceName(DWORD device, std::string& name) { return m_TAPIApp.GetDeviceName(device, name); }

DWORD CTAPIPort::ConfigDialog(DWORD device, void* owner) { return m_TAPIApp.ConfigDialog(device, owner); }

DWORD CTAPIPort::ConfigDialog(const std::string& name, void* owner)
{
    DWORD device = 0;
    if (!m_TAPIApp.FindDevice(device, name.c_str()))
        return kTapiNoLineName;
    return m_TAPIApp.ConfigDialog(device, owner);
}

DWORD CTAPIPort::ConfigProvider(void* owner) { return m_TAPIApp.ConfigProvider(owner); }

DWORD CTAPIPort::Init(const char* config)
{
    // Properties that are already set win: a second Init with another config string keeps the
    // first "Linename".
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    const std::string name = m_Properties.Get("Linename");
    if (name.empty())
        return kTapiNoLineName;
    return InitTAPI(name.c_str());
}

DWORD CTAPIPort::InitTAPI(const char* lineName)
{
    if (DWORD err = m_TAPIApp.InitApp())
        return err;
    DWORD device = 0;
    if (!lineName || !*lineName || !m_TAPIApp.FindDevice(device, lineName))
        return kTapiNoLineName;
    // StartOpenJob dials or listens on this index; the name is not looked up again.
    m_DeviceIndex = device;
    return CPort::Init(nullptr);
}

std::string CTAPIPort::GetPhoneNr()
{
    CStackCS lock(m_PortCS);
    return GetState() == PortOpen ? m_PhoneNr : std::string();
}

bool CTAPIPort::ConnectedToISDN() { return m_TAPIApp.ConnectedToISDN(m_DeviceIndex); }

// Hands out a shared copy, so a thread can wait on the record's event without the port lock even
// if a close resets m_pLine meanwhile.
std::shared_ptr<CTAPILine> CTAPIPort::Line()
{
    CStackCS lock(m_PortCS);
    return m_pLine;
}

DWORD CTAPIPort::StartOpenJob(CommResTp& res, const char* number)
{
    CStackCS lock(m_PortCS);
    zebutil::LogMsgLn(kLogTrace, "CTAPIPort::StartOpenJob");
    if (DWORD err = CPort::StartOpenJob(res, number))
        return err;
    // With "" the job is a wait: m_PhoneNr stays empty, MakeCall gets null and the state becomes
    // PortWaitingForCall. With "123" it dials and the state becomes PortOpening.
    const bool dialling = number && *number;  // an empty number counts as none
    m_PhoneNr = dialling ? number : "";
    m_OpenError = 0;
    m_hLine = 0;
    m_CloseRequested = false;
    const DWORD err = m_TAPIApp.MakeCall(m_hLine, m_DeviceIndex, dialling ? number : nullptr);
    if (err != kOk) {
        // With a zero handle, a later close finds no line to hang up and goes straight to closed.
        m_hLine = 0;
        SetJobEndRes(err);
        return err;
    }
    m_TAPIApp.GetLine(m_hLine, m_pLine);
    // A wait is busy until the line can answer (OpenPhaseStep reports it then).
    m_WaitReported = false;
    SetJobStatus(dialling ? kProgressConnecting : kStatusBusy, nullptr);
    SetState(dialling ? PortOpening : PortWaitingForCall);
    TriggerPortEv(kTriggerOpenPhase);
    return kOk;
}

// One step of the open phase, for dialling and waiting alike. It waits a limited time without the
// port lock, so jobs can be started or cancelled meanwhile, then judges the line under the lock.
// With no outcome yet the state stays as it is and a later step looks again.
void CTAPIPort::OpenPhaseStep(PortState phase)
{
    if (const std::shared_ptr<CTAPILine> line = Line()) {
        CEvent* events[] = {GetPortEvent(), &line->m_Event};
        plat::WaitForAny(events, {}, ModemWaits().portStepMs);
    }
    // The line is left as it is here; Do_DestroyPort gives it up.
    if (TriggerFlags() & kTriggerTerminate)
        return;
    CStackCS lock(m_PortCS);
    if (phase == PortOpening)
        zebutil::LogMsgLn(kLogTrace, "CTAPIPort::Do_Opening");
    PortState state = GetState();
    if (TriggerFlags() & kTriggerCancelOpen) {
        ClearTriggerBits(kTriggerCancelOpen);
        // A cancelled dial ends as cancelled; a cancelled wait with what the close gave.
        if (phase == PortOpening)
            m_OpenError = kJobCancelled;
        const DWORD closed = ActionsForCloseLine(m_hLine, state, true);
        if (phase == PortWaitingForCall)
            m_OpenError = closed;
        FinishOrAwaitClose(state, m_OpenError);
        return;
    }
    // Another thread may have changed the state during the unlocked wait; the line is then no
    // longer this phase's business.
    if (state != phase)
        return;
    TAPILineStateTp lineState = TLS_Idle;
    m_TAPIApp.GetLineState(m_hLine, lineState, m_OpenError);
    // The exchange comes last in the condition, so the flag is set only when the modem really
    // waits, and the status is reported once per open job.
    if (m_OpenError == kOk && lineState == TLS_WaitingForCall && !std::exchange(m_WaitReported, true))
        SetJobStatus(kProgressWaitingForCall, nullptr);
    if (m_OpenError == kOk && lineState == TLS_Connected) {
        // A connected line without a usable tty leaves an error in m_OpenError and falls through
        // to the hang-up below.
        m_OpenError = Do_OpenLastActions();
        if (m_OpenError == kOk) {
            SetState(PortOpen);
            SetJobEndRes(kOk);
            return;
        }
    }
    if (m_OpenError == kOk)
        return;
    // The close's own result is dropped, so that the job reports why the open failed.
    ActionsForCloseLine(m_hLine, state, true);
    FinishOrAwaitClose(state, m_OpenError);
}

void CTAPIPort::FinishOrAwaitClose(PortState state, DWORD result)
{
    SetState(state);
    if (state == PortClosed) {
        SetJobEndRes(result);
        return;
    }
    // The modem is still hanging up. Do_Closing ends the job later and takes its result from
    // m_OpenError because of this flag.
    m_ClosingOpenJob = true;
    SetJobStatus(kProgressClosing, nullptr);
}

DWORD CTAPIPort::Do_OpenLastActions()
{
    int handle = -1;
    if (m_TAPIApp.GetFileHandle(m_hLine, handle) != kOk || handle < 0) {
        zebutil::LogMsgLn(1, "CTAPIPort::Do_OpenLastActions : Fehler bei GetFileHandle");
        return kTapiNoLine;
    }
    // From here on a handle of 0 or more lets PullInput read; what the previous call left in
    // decoder and buffer must not reach this one.
    m_DataHandle = handle;
    m_Decoder.Reset();
    m_RxBuffer.clear();
    m_NewData = false;
    SetLineDescriptor(handle);
    return kOk;
}

void CTAPIPort::RestoreOriginalSettings()
{
    // The tty stays raw: the modem is still to be told to hang up. The
    // manager restores its settings when it closes it.
    SetLineDescriptor(-1);
    m_DataHandle = -1;
    m_RxBuffer.clear();
    m_NewData = false;
}

DWORD CTAPIPort::ActionsForCloseLine(DWORD& line, PortState& state, bool drop)
{
    // The port lets go of the tty before the line is closed, so nothing reads from or waits on a
    // handle the manager may close.
    RestoreOriginalSettings();
    TAPILineStateTp lineState = TLS_Idle;
    DWORD result = kOk;
    if (line != 0)
        result = m_TAPIApp.CloseLine(line, lineState, drop);
    // The line state after the close decides. Idle, also the case for a zero handle, clears handle
    // and record. Closing keeps both, since Do_Closing still polls them. Anything else leaves the
    // caller's state untouched and returns an error.
    switch (lineState) {
    case TLS_Idle:
        state = PortClosed;
        line = 0;
        m_pLine.reset();
        return result;
    case TLS_Closing:
        state = PortClosing;
        return result;
    default:
        return kTapiNoLine;
    }
}

DWORD CTAPIPort::StartCloseJob(CommResTp& res)
{
    CStackCS lock(m_PortCS);
    zebutil::LogMsgLn(kLogTrace, "CTAPIPort::StartCloseJob");
    if (DWORD err = CPort::StartCloseJob(res))
        return err;
    // The tty is the port thread's while it serves: the thread gives it back.
    m_CloseRequested = true;
    // This job ends with its own result, not with the error of an earlier open.
    m_ClosingOpenJob = false;
    SetState(PortClosing);
    SetJobStatus(kProgressClosing, nullptr);
    TriggerPortEv(0);
    return kOk;
}

void CTAPIPort::Do_Closing()
{
    CStackCS lock(m_PortCS);
    zebutil::LogMsgLn(kLogTrace, "CTAPIPort::Do_Closing");
    // The exchange makes the hang-up request go out once per close job; later passes only follow
    // the line's progress.
    if (std::exchange(m_CloseRequested, false)) {
        PortState state = PortClosing;
        const DWORD result = ActionsForCloseLine(m_hLine, state, true);
        if (result != kOk) {
            SetState(PortClosed);
            SetJobEndRes(result);
            return;
        }
        if (state == PortClosed) {
            SetState(PortClosed);
            SetJobEndRes(kOk);
            return;
        }
    }
    TAPILineStateTp lineState = TLS_Idle;
    DWORD error = 0;
    m_TAPIApp.GetLineState(m_hLine, lineState, error);
    if (lineState == TLS_Closing) {
        const std::shared_ptr<CTAPILine> line = m_pLine;
        // The lock is released before the wait, so other threads can use the port while the modem
        // hangs up. The local copy keeps the event alive.
        lock.Unlock();
        if (line) {
            CEvent* events[] = {&line->m_Event, GetPortEvent()};
            plat::WaitForAny(events, {}, ModemWaits().portStepMs);
        }
        return;
    }
    // The line is neither idle nor hanging up, so it is told to hang up again and a later pass
    // looks at it afresh.
    if (lineState != TLS_Idle) {
        PortState state = PortClosing;
        if (DWORD result = ActionsForCloseLine(m_hLine, state, true))
            SetJobEndRes(result);
        return;
    }
    SetState(PortClosed);
    m_TAPIApp.ReleaseLine(m_hLine);
    m_pLine.reset();
    // A cancelled dial that had to wait for the hang-up ends here with kJobCancelled; a plain
    // close job ends with kOk.
    SetJobEndRes(std::exchange(m_ClosingOpenJob, false) ? m_OpenError : kOk);
}

void CTAPIPort::Do_DestroyPort()
{
    CStackCS lock(m_PortCS);
    RestoreOriginalSettings();
    if (m_hLine != 0) {
        // The call is given up without waiting for the modem.
        TAPILineStateTp lineState = TLS_Idle;
        m_TAPIApp.CloseLine(m_hLine, lineState, false);
    }
    m_hLine = 0;
    m_pLine.reset();
    // The state is tested before it is set to closed, as it tells whether a job may still need an
    // end result.
    if (GetState() != PortClosed)
        SetJobEndRes(kPortDestroyed);
    SetState(PortClosed);
}

DWORD CTAPIPort::Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int)
{
    if (DWORD code; TransferRefused(len, sent, code))
        return code;
    CStackCS lock(m_PortCS);
    return WriteQueued(data, len, sent, ov);
}

DWORD CTAPIPort::WriteBytesBlocking(const void* data, DWORD len, DWORD ms)
{
    // The handle is copied under the lock, but the write blocks without it, so the port thread can
    // go on.
    const int handle = ConvertToHndl();
    if (handle < 0)
        return kPortNotOpen;
    return WriteFileBlocking(handle, data, len, ms);
}

DWORD CTAPIPort::Rcv(void* buf, DWORD max, DWORD& got, int)
{
    if (DWORD code; TransferRefused(max, got, code))
        return code;
    CStackCS lock(m_PortCS);
    PullInput();
    // What does not fit stays for the next read: with 10 bytes held and max 4, got is 4 and 6
    // remain.
    const size_t n = std::min<size_t>(max, m_RxBuffer.size());
    std::copy_n(m_RxBuffer.begin(), n, static_cast<BYTE*>(buf));
    m_RxBuffer.erase(m_RxBuffer.begin(), m_RxBuffer.begin() + long(n));
    got = DWORD(n);
    return RcvPostProc(buf, got, kOk);
}

void CTAPIPort::PullInput()
{
    // Rcv calls this with the port lock already held, so the lock must allow re-entry by its own
    // thread.
    CStackCS lock(m_PortCS);
    if (m_DataHandle < 0 || !m_pLine)
        return;
    BYTE raw[kTAPIPortReadChunk];
    BYTE data[kTAPIPortReadChunk];
    for (;;) {
        ssize_t n = 0;
        {
            // The record's lock covers just the read, not the decoding.
            CStackCS recordLock(m_pLine->m_CS);
            n = m_pLine->m_Serial->Read(raw, sizeof raw);
        }
        // A tty in raw mode reads 0 when it holds nothing; a hang-up shows in the wait.
        if (n == 0 || (n < 0 && plat::ClassifyLineError(int(-n)) == plat::LineError::NothingYet))
            return;
        if (n < 0) {
            CarrierLost(true);  // an I/O error: the carrier is gone
            return;
        }
        uint32_t errors = 0;
        const size_t count = m_Decoder.Decode(raw, size_t(n), data, errors, false);
        // On overflow the backlog goes and the newest chunk stays: 65000 bytes held plus 1000 new
        // exceed 65536, so 1000 remain.
        if (m_RxBuffer.size() + count > kTAPIPortRxLimit)
            m_RxBuffer.clear();
        m_RxBuffer.insert(m_RxBuffer.end(), data, data + count);
        // A chunk that decodes to line marks alone gives count 0 and does not count as data.
        if (count > 0)
            m_NewData = true;
    }
}

// Callers hold the port lock. It may run several times for one loss, for example from PullInput
// and then LineHungUp; the message is logged while m_BrokenEC is still 0. ttyFailed is true after
// an I/O failure or hang-up and false when just the carrier signal dropped.
void CTAPIPort::CarrierLost(bool ttyFailed)
{
    if (m_BrokenEC == 0)
        zebutil::LogMsgLn("CTAPIPort - the carrier is lost.");
    m_TAPIApp.SetLineError(m_hLine, CTAPIApp::DisconnectEC(LINEDISCONNECTMODE_UNKNOWN), ttyFailed);
    m_BrokenEC = kLineBroken;
}

void CTAPIPort::LineHungUp(short)
{
    // What came before the hang-up is taken in first.
    PullInput();
    CStackCS lock(m_PortCS);
    CarrierLost(true);
}

void CTAPIPort::WriteFailed(int err)
{
    zebutil::LogMsgLn("CTAPIPort::Send - failed with SysErrCode %i.", err);
    CStackCS lock(m_PortCS);
    CarrierLost(true);
}

// Reports bytes already taken in before it waits at all, then checks the carrier, waits, and takes
// in what arrived. The line's error is read after the wait, so a loss noted by the modem manager
// also marks the port as broken.
DWORD CTAPIPort::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady)
{
    if (dataReady)
        *dataReady = false;
    if (TriggerFlags() & kTriggerTerminate)
        return kWaitTerminate;
    const std::shared_ptr<CTAPILine> line = Line();
    if (!line)
        return kNoLineWait;
    auto takeNewData = [&] {
        CStackCS lock(m_PortCS);
        // A caller that passes no dataReady leaves the flag set for the next wait that asks.
        if (dataReady && m_NewData) {
            *dataReady = true;
            m_NewData = false;
        }
    };
    takeNewData();
    if (dataReady && *dataReady)
        return kWaitPortEvent;

    // DCD where the driver reports it.
    bool carrier = true;
    int carrierErr = 0;
    {
        CStackCS recordLock(line->m_CS);
        carrierErr = line->m_Serial->ReadCarrier(carrier);
    }
    DWORD code = 0;
    // A driver that cannot report the carrier gives an error here and is not taken for a lost
    // line.
    if (carrierErr == 0 && !carrier && !LineBroken(code)) {
        CStackCS lock(m_PortCS);
        CarrierLost(false);
    }
    // In the data phase only this port changes its line record, so the tty
    // and the port event are what is waited for. A broken line is not
    // watched, or the wait would spin.
    bool arrived = false;
    const DWORD result = CPort::WaitForPortEv(ms, ov, LineBroken(code) ? nullptr : &arrived);
    if (arrived)
        PullInput();
    {
        CStackCS lock(m_PortCS);
        TAPILineStateTp state = TLS_Idle;
        DWORD error = 0;
        m_TAPIApp.GetLineState(m_hLine, state, error);
        if (error != 0)
            m_BrokenEC = kLineBroken;
    }
    // dataReady follows decoded bytes, not mere tty activity: if only marks arrived, it stays
    // false.
    takeNewData();
    return result;
}

DWORD CTAPIPort::Flush(bool send, bool receive, int)
{
    if (GetState() != PortOpen)
        return kPortNotOpen;
    CStackCS lock(m_PortCS);
    // Queued writes are cancelled first, or they could refill the tty after its flush.
    if (send)
        WriteQueue().Cancel();
    if (m_pLine) {
        CStackCS recordLock(m_pLine->m_CS);
        m_pLine->m_Serial->Flush(send, receive);
    }
    if (receive) {
        m_RxBuffer.clear();
        // A mark cut in half by the flush must not be joined to the bytes that follow.
        m_Decoder.Reset();
        m_NewData = false;
    }
    return FlushPostProc(send, receive, kOk);
}

int CTAPIPort::CancelIO()
{
    CStackCS lock(m_PortCS);
    return CPort::CancelIO(m_DataHandle);
}

int CTAPIPort::ConvertToHndl()
{
    CStackCS lock(m_PortCS);
    return m_DataHandle;
}
