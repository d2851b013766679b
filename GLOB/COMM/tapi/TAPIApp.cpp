/*
 * Drives modems on ttys with AT commands. MakeCall opens the tty, sends the init string and
 * returns; one event thread then carries the line from step to step, with Pump reading, Reply
 * acting on results and StepTimedOut on expired waits, until the call is online or over. CloseLine
 * starts a hang-up that the same thread finishes. The application's m_CS guards the line map and
 * each record's m_CS guards that record; where both are held, the application's is taken first.
 * Public methods call each other with the lock held, so it must be re-entrant.
 */
#include "COMM/tapi/TAPIApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/tapi/ModemConfigUi.h"
#include "COMM/tapi/ModemWaits.h"
#include "COMM/tapi/TAPIResults.h"
#include "PLATFORM/serial/TerminalOutput.h"
#include "PLATFORM/text/Ascii.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <chrono>
#include <system_error>

using namespace comm;
using Step = CTAPILine::Step;

namespace {

constexpr uint32_t kLogError = 1;
constexpr uint32_t kTAPIAppLogTrace = 256;
// A command is short; the tty takes it at once or within this time.
constexpr DWORD kCommandWriteMs = 1000;

// Keeps a missing device and one in use apart for the caller; other causes become a general
// failure.
DWORD OpenError(int err)
{
    switch (plat::ClassifyLineError(err)) {
    case plat::LineError::NotFound:
        return CTAPIApp::TAPIEC(LINEERR_NODEVICE);
    case plat::LineError::InUse:
        return CTAPIApp::TAPIEC(LINEERR_RESOURCEUNAVAIL);
    default:
        return CTAPIApp::TAPIEC(LINEERR_OPERATIONFAILED);
    }
}

// What a result ends a call being placed or answered with; 0: it is not a result.
DWORD CallFailure(ModemReply reply)
{
    switch (reply) {
    case ModemReply::Busy:
        return kTapiBusy;
    case ModemReply::NoAnswer:
        return CTAPIApp::DisconnectEC(LINEDISCONNECTMODE_NOANSWER);
    case ModemReply::NoDialtone:
        return CTAPIApp::DisconnectEC(LINEDISCONNECTMODE_NODIALTONE);
    case ModemReply::NoCarrier:
        return CTAPIApp::DisconnectEC(LINEDISCONNECTMODE_UNKNOWN);
    case ModemReply::Error:
        return CTAPIApp::TAPIEC(LINEERR_OPERATIONFAILED);
    // Ok, Connect, Ring and Other end up here, so an echo or noise leaves the dial step waiting.
    default:
        return 0;
    }
}

// The event thread talks to the modem in these steps.
bool Conversing(const CTAPILine& record)
{
    // An online line is left out because its bytes belong to the port; a read by the event thread
    // would take data from the call. The caller holds the record's lock.
    return record.m_Step != Step::Online && record.m_Step != Step::Done && !record.m_HungUp &&
           record.m_Serial->Fd() >= 0;
}

}  // namespace

CTAPIApp::CTAPIApp() : m_LineFactory(plat::MakePosixSerialLine) {}

CTAPIApp::~CTAPIApp()
{
    // The thread walks m_Lines, so it has to be gone before the map is cleared.
    StopEventThread();
    CStackCS lock(m_CS);
    m_Lines.clear();
    m_Devices.clear();
}

void CTAPIApp::SetLineFactory(LineFactory factory)
{
    CStackCS lock(m_CS);
    // An empty factory brings the default back.
    m_LineFactory = factory ? std::move(factory) : LineFactory(plat::MakePosixSerialLine);
}

// Starts the thread and reads the modem list on the first call; later calls return the stored
// result.
DWORD CTAPIApp::InitApp()
{
    CStackCS lock(m_CS);
    // A failed start is not retried, and every later call reports it.
    if (m_Started)
        return m_StartResult;
    m_Started = true;
    try {
        m_StopEvent = std::make_unique<CEvent>(false, false);
        m_WakeEvent = std::make_unique<CEvent>(false, false);
    } catch (const std::system_error& e) {
        zebutil::LogMsgLn(kLogError, "CTAPIApp::CTAPIApp(): CreateEvent Fehler: %s", e.what());
        m_StopEvent.reset();
        m_WakeEvent.reset();
        m_StartResult = kStartEventFailed;
        return m_StartResult;
    }
    try {
        // The new thread takes m_CS before it looks at a line, so it gets no further than that
        // until this call has released the lock.
        m_EventThread = std::thread([this] { TAPIEvents(); });
    } catch (const std::system_error&) {
        zebutil::LogMsgLn(kLogError, "CTAPIApp::CTAPIApp(): the event thread did not start");
        // Without a stop event StopEventThread returns at once, instead of waiting for a thread
        // that never ran.
        m_StopEvent.reset();
        m_StartResult = kThreadNotCreated;
        return m_StartResult;
    }
    m_Devices = ReadModemList();
    m_StartResult = kOk;
    return m_StartResult;
}

// Safe to call when nothing was started; a second call finds no stop event and returns.
void CTAPIApp::StopEventThread()
{
    std::thread thread;
    {
        CStackCS lock(m_CS);
        if (!m_Started || !m_StopEvent)
            return;
        m_StopEvent->SetEvent();
        // The thread is moved out under the lock but joined after its release: it needs m_CS to
        // finish its round, and a join under the lock would deadlock.
        thread = std::move(m_EventThread);
    }
    // Every step of the thread is short, so it ends; a late end is logged.
    if (m_ThreadEnded.Wait(ModemWaits().threadStopMs) != WAIT_OBJECT_0)
        zebutil::LogMsgLn(kLogError, "CTAPIApp::~CTAPIApp(): TAPIEvent-Thread nicht beendet");
    // The timed wait above only decides about the log entry; the join itself has no limit.
    if (thread.joinable())
        thread.join();
    CStackCS lock(m_CS);
    // The thread waits on this event through a plain pointer, so it is freed only after the join.
    m_StopEvent.reset();
}

DWORD CTAPIApp::GetNrOfDevs()
{
    CStackCS lock(m_CS);
    return DWORD(m_Devices.size());
}

// On failure name is left empty. An entry without a device is reported before one without a name.
DWORD CTAPIApp::GetDeviceName(DWORD device, std::string& name)
{
    name.clear();
    CStackCS lock(m_CS);
    if (DWORD err = InitApp())
        return err;
    if (device >= m_Devices.size())
        return kTapiNoSuchDevice;
    const TAPIDeviceInfoTp& entry = m_Devices[device];
    if (!entry.usable)
        return kTapiDeviceUnusable;
    if (entry.nameMissing || entry.lineName.empty())
        return kTapiNoDevice;
    name = entry.lineName;
    return kOk;
}

// Finds the lowest index whose name matches exactly, case included. Entries for which
// GetDeviceName fails are passed over, and device stays unchanged when nothing matches.
bool CTAPIApp::FindDevice(DWORD& device, const char* name)
{
    CStackCS lock(m_CS);
    if (InitApp() != kOk || !name)
        return false;
    for (DWORD i = 0; i < m_Devices.size(); ++i) {
        std::string found;
        if (GetDeviceName(i, found) == kOk && found == name) {
            device = i;
            return true;
        }
    }
    return false;
}

// Does not start the application: until InitApp has read the list, the answer is false.
bool CTAPIApp::ConnectedToISDN(DWORD device)
{
    CStackCS lock(m_CS);
    if (device >= m_Devices.size())
        return false;
    const TAPIDeviceInfoTp& entry = m_Devices[device];
    // An explicit setting wins. At -1 the name decides, so "Isdn Adapter" counts as ISDN.
    if (entry.isdn >= 0)
        return entry.isdn != 0;
    return plat::AsciiUpper(entry.lineName).find("ISDN") != std::string::npos;
}

DWORD CTAPIApp::ConfigDialog(DWORD device, void* owner)
{
    if (DWORD err = InitApp())
        return err;
    if (device >= GetNrOfDevs())
        return TAPIEC(LINEERR_BADDEVICEID);
    // This method holds no lock while the dialog is open, so the event thread can go on serving
    // lines.
    ModemConfigUi* ui = RegisteredModemConfigUi();
    return ui ? ui->EditModem(device, owner) : kTapiUnknownError;
}

DWORD CTAPIApp::ConfigProvider(void* owner)
{
    if (DWORD err = InitApp())
        return err;
    ModemConfigUi* ui = RegisteredModemConfigUi();
    return ui ? ui->EditModems(owner) : kTapiUnknownError;
}

// line must be 0 on entry and is set only on success. kOk means no more than that the init string
// was written; whether the call comes about shows later in the line's state and error.
DWORD CTAPIApp::MakeCall(DWORD& line, DWORD device, const char* number)
{
    CStackCS lock(m_CS);
    zebutil::LogMsgLn(kTAPIAppLogTrace, "CTAPIApp::MakeCall(): Started");
    if (DWORD err = InitApp())
        return err;
    if (line != 0)
        return kTapiNoLine;
    if (device >= m_Devices.size())
        return TAPIEC(LINEERR_BADDEVICEID);
    const TAPIDeviceInfoTp& entry = m_Devices[device];
    if (!entry.usable)
        return TAPIEC(LINEERR_NODEVICE);

    std::unique_ptr<plat::SerialLine> serial = m_LineFactory();
    if (int err = serial->Open(CSysSerialPort::SystemDeviceName(entry.device)))
        return OpenError(err);
    plat::SerialParams params;
    params.baud = entry.baud;
    // Results still held for a previous owner, one that gave the line up
    // without waiting for the modem, would be taken as answers to our init.
    if (serial->Apply(params) != 0 || serial->Flush(false, true) != 0) {
        serial->Close();
        return TAPIEC(LINEERR_OPERATIONFAILED);
    }
    std::shared_ptr<CTAPILine> record;
    try {
        record = std::make_shared<CTAPILine>(++m_NextLine, std::move(serial));
    } catch (const std::system_error&) {
        // No descriptor left for the line's event.
        serial->Close();
        return TAPIEC(LINEERR_RESOURCEUNAVAIL);
    }
    CStackCS recordLock(record->m_CS);
    // A null or empty number leaves m_DialCommand empty, and Reply takes that as a line waiting
    // for calls. Number "123" with the prefix "ATD" gives "ATD123" and a CR, sent once the init is
    // answered.
    const bool dialling = number && *number;
    if (dialling)
        record->m_DialCommand = entry.dialPrefix + number + "\r";
    // A line waits for calls once its modem took the set-up: a RING before
    // the init's OK would be passed over.
    record->m_State = TLS_Opening;
    if (!Say(*record, entry.initString + "\r"))
        return TAPIEC(LINEERR_OPERATIONFAILED);  // the record goes, and with it the tty
    // Step and deadline are set before the record enters the map, so the event thread finds it
    // complete.
    GoTo(*record, Step::Init, ModemWaits().initReplyMs);
    m_Lines[record->m_hLine] = record;
    line = record->m_hLine;
    // The thread may be asleep without a limit on a list of ttys that lacks this one.
    Wake();
    return kOk;
}

// With drop the hang-up is only started: the state becomes TLS_Closing, and line keeps its value
// so that the caller can follow it with GetLineState. Without drop, or when the tty is already
// lost, the line is removed at once. An unknown handle counts as closed.
DWORD CTAPIApp::CloseLine(DWORD& line, TAPILineStateTp& state, bool drop)
{
    CStackCS lock(m_CS);
    zebutil::LogMsgLn(kTAPIAppLogTrace, "CTAPIApp::CloseLine(): Started");
    if (line == 0)
        return kTapiNoLine;
    const auto it = m_Lines.find(line);
    if (it == m_Lines.end()) {
        zebutil::LogMsgLn(kTAPIAppLogTrace, "CTAPIApp::CloseLine(): Line nicht mehr vorhanden");
        line = 0;
        state = TLS_Idle;
        return kOk;
    }
    const std::shared_ptr<CTAPILine> record = it->second;
    {
        CStackCS recordLock(record->m_CS);
        // From here on GetFileHandle gives -1, so the port's handle is withdrawn before the
        // hang-up commands are written.
        record->m_DataHandle = -1;
        if (drop && !record->m_HungUp && record->m_Serial->Fd() >= 0) {
            zebutil::LogMsgLn(kTAPIAppLogTrace, "CTAPIApp::CloseLine(): lineDrop ok, RequestId in Map eintragen");
            record->m_State = TLS_Closing;
            record->m_Error = 0;
            // A partial line left from the call would join the first answer to the hang-up and
            // make it unreadable.
            record->m_Reader.Reset();
            // The modem hangs up when DTR drops; one that ignores DTR is asked next.
            record->m_Serial->SetModemLines(false);
            // This takes an online line out of Step::Online, so the event thread watches its tty
            // again.
            GoTo(*record, Step::DtrDown, ModemWaits().dtrDropMs);
            state = TLS_Closing;
            Wake();
            return kOk;
        }
        zebutil::LogMsgLn(kTAPIAppLogTrace, "CTAPIApp::CloseLine():  Antwort nicht erw\xFCnscht");
    }
    RemoveLine(record);
    state = TLS_Idle;
    return kOk;
}

DWORD CTAPIApp::ReleaseLine(DWORD& line)
{
    CStackCS lock(m_CS);
    if (const auto it = m_Lines.find(line); it != m_Lines.end())
        RemoveLine(it->second);
    line = 0;
    return kOk;
}

// Takes the pointer by value: ReleaseLine passes the map's own element, which the erase destroys,
// while this copy keeps the record alive to the end.
DWORD CTAPIApp::RemoveLine(std::shared_ptr<CTAPILine> record)
{
    CStackCS lock(m_CS);
    {
        CStackCS recordLock(record->m_CS);
        m_Lines.erase(record->m_hLine);
        // The event thread may still hold this record from its last round; Done makes Conversing
        // refuse it.
        record->m_Step = Step::Done;
        record->m_DataHandle = -1;
        record->m_Serial->Close();
    }
    // Signalled after the record's lock is released, so that a woken waiter does not run straight
    // into it.
    record->m_Event.SetEvent();
    Wake();
    return kOk;
}

DWORD CTAPIApp::GetLine(DWORD line, std::shared_ptr<CTAPILine>& record)
{
    CStackCS lock(m_CS);
    const auto it = m_Lines.find(line);
    record = it != m_Lines.end() ? it->second : nullptr;
    return record ? kOk : kTapiNoLine;
}

// A known line can return kOk together with -1, for instance while it is hanging up, so callers
// must test the handle as well.
DWORD CTAPIApp::GetFileHandle(DWORD line, int& handle)
{
    std::shared_ptr<CTAPILine> record;
    CStackCS lock(m_CS);
    if (GetLine(line, record) != kOk) {
        handle = -1;
        return kTapiNoLine;
    }
    CStackCS recordLock(record->m_CS);
    handle = record->m_DataHandle;
    return kOk;
}

// An unknown line is no failure of the call: it reads as idle with kTapiInvalLineHandle, and the
// result is kOk.
DWORD CTAPIApp::GetLineState(DWORD line, TAPILineStateTp& state, DWORD& error)
{
    std::shared_ptr<CTAPILine> record;
    CStackCS lock(m_CS);
    if (GetLine(line, record) != kOk) {
        state = TLS_Idle;
        error = kTapiInvalLineHandle;
        return kOk;
    }
    CStackCS recordLock(record->m_CS);
    state = record->m_State;
    error = record->m_Error;
    return kOk;
}

void CTAPIApp::SetLineError(DWORD line, DWORD error, bool ttyFailed)
{
    std::shared_ptr<CTAPILine> record;
    CStackCS lock(m_CS);
    if (GetLine(line, record) != kOk)
        return;
    {
        CStackCS recordLock(record->m_CS);
        record->SetError(error);
        // The mark is only ever set here, never cleared. Once it is set, CloseLine removes the
        // line without trying to hang up.
        record->m_HungUp = record->m_HungUp || ttyFailed;
    }
    record->m_Event.SetEvent();
}

void CTAPIApp::Wake()
{
    // The event does not exist before InitApp has made it.
    if (m_WakeEvent)
        m_WakeEvent->SetEvent();
}

// Each round lists the ttys in conversation, waits with no lock held, handles hang-ups and then
// reads all lines. The wait must be unlocked, or callers would be shut out for as long as the
// modems are silent.
void CTAPIApp::TAPIEvents()
{
    for (;;) {
        std::vector<plat::WaitFd> fds;
        std::vector<std::shared_ptr<CTAPILine>> watched;
        DWORD waitMs = INFINITE;
        {
            CStackCS lock(m_CS);
            for (const auto& [handle, record] : m_Lines) {
                CStackCS recordLock(record->m_CS);
                if (!Conversing(*record))
                    continue;
                fds.push_back({record->m_Serial->Fd(), plat::kFdReadable, 0});
                // Index i means the same line in fds and watched, so both grow together. The
                // shared pointer keeps the record alive during the unlocked wait.
                watched.push_back(record);
                if (record->m_StepMs != INFINITE) {
                    const DWORD elapsed = record->StepElapsedMs();
                    // The nearest deadline limits the wait: 1200 of 5000 ms elapsed leaves 3800,
                    // another line with 300 of 1000 leaves 700, so the wait is 700. An overdue
                    // step gives 0, which also keeps the unsigned subtraction from wrapping.
                    waitMs = std::min(waitMs, elapsed >= record->m_StepMs ? 0 : record->m_StepMs - elapsed);
                }
            }
        }
        // The stop event must stay first, because WAIT_OBJECT_0 is taken below as the order to
        // end.
        CEvent* events[] = {m_StopEvent.get(), m_WakeEvent.get()};
        const DWORD result = plat::WaitForAny(events, fds, waitMs);
        if (result == WAIT_OBJECT_0) {
            m_ThreadEnded.SetEvent();
            return;
        }
        if (result == WAIT_FAILED)
            zebutil::LogMsgLn(kLogError, "CTAPIApp::TAPIEvents : Defaultwert erhalten");
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].ready & (plat::kFdHangup | plat::kFdError))
                HungUp(watched[i], fds[i].fd);
        }
        AnalyseTAPIEvent();
    }
}

void CTAPIApp::HungUp(const std::shared_ptr<CTAPILine>& record, int fd)
{
    CStackCS lock(m_CS);
    {
        CStackCS recordLock(record->m_CS);
        // The line may have been closed during the unlocked wait, so a report about another
        // descriptor or a finished conversation is dropped.
        if (!Conversing(*record) || record->m_Serial->Fd() != fd)
            return;
        // What the modem said before is read first.
        Pump(*record);
        // Pump may have found a final result such as BUSY; that error then stands instead of the
        // general disconnect.
        if (Conversing(*record))
            TtyFailed(*record);
    }
    record->m_Event.SetEvent();
}

void CTAPIApp::AnalyseTAPIEvent()
{
    // Works on a copy of the map's records, since lines can be added or removed whenever the lock
    // is free between two of them.
    std::vector<std::shared_ptr<CTAPILine>> records;
    {
        CStackCS lock(m_CS);
        for (const auto& entry : m_Lines)
            records.push_back(entry.second);
    }
    // The application lock is taken again for each line, so callers are not starved.
    for (const auto& record : records) {
        CStackCS lock(m_CS);
        bool changed = false;
        {
            CStackCS recordLock(record->m_CS);
            if (!Conversing(*record))
                continue;
            const TAPILineStateTp state = record->m_State;
            const DWORD error = record->m_Error;
            Pump(*record);
            // Owners are woken for a new state or error only. The change from init to dialling
            // stays within TLS_Opening and goes unsignalled.
            changed = state != record->m_State || error != record->m_Error;
        }
        if (changed)
            record->m_Event.SetEvent();
    }
}

// Reads until the tty is empty and only then looks at the deadline, so an answer that has already
// arrived wins over its own timeout. The caller holds the record's lock.
void CTAPIApp::Pump(CTAPILine& record)
{
    // One byte at a time while a result is awaited: the bytes of a call
    // that follow CONNECT stay in the tty for the port.
    while (Conversing(record)) {
        uint8_t raw = 0;
        // A tty in raw mode reads 0 when it holds nothing; a hang-up shows in the wait.
        const ssize_t n = record.m_Serial->Read(&raw, 1);
        if (n == 0 || (n < 0 && plat::ClassifyLineError(int(-n)) == plat::LineError::NothingYet))
            break;
        if (n < 0) {
            TtyFailed(record);
            return;
        }
        uint8_t data = 0;
        uint32_t errors = 0;
        if (record.m_Decoder.Decode(&raw, 1, &data, errors, false) == 0)
            continue;
        std::string line;
        // Reply may change the step, and the loop tests it again before the next byte: the LF that
        // ends the CONNECT line is the last byte taken here.
        if (record.m_Reader.Take(data, line))
            Reply(record, ClassifyModemLine(line));
    }
    if (Conversing(record) && record.m_StepMs != INFINITE && record.StepElapsedMs() >= record.m_StepMs)
        StepTimedOut(record);
}

void CTAPIApp::TtyFailed(CTAPILine& record)
{
    // The modem can no longer be reached: a call is gone, a hang-up is done.
    record.m_HungUp = true;
    EndConversation(record, record.m_State == TLS_Closing ? 0 : DisconnectEC(LINEDISCONNECTMODE_UNKNOWN));
}

// The steady clock keeps deadlines unaffected by changes of the system time. With INFINITE the
// step has no deadline.
void CTAPIApp::GoTo(CTAPILine& record, Step step, DWORD ms)
{
    record.m_Step = step;
    record.m_StepStart = std::chrono::steady_clock::now();
    record.m_StepMs = ms;
}

// Writes the whole text, in several pieces if the tty takes only part of it. On failure the record
// is marked as hung up, which ends its conversation, so the caller has to set the final state
// itself.
bool CTAPIApp::Say(CTAPILine& record, const std::string& text)
{
    const int fd = record.m_Serial->Fd();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandWriteMs);
    size_t done = 0;
    while (done < text.size()) {
        size_t n = 0;
        if (plat::WriteSome(fd, text.data() + done, text.size() - done, n) != 0)
            break;
        done += n;
        if (done == text.size() || std::chrono::steady_clock::now() >= end)
            break;
        plat::WaitFd w{fd, plat::kFdWritable, 0};
        plat::WaitForAny({}, std::span(&w, 1), kCommandWriteMs);
    }
    if (done == text.size())
        return true;
    record.m_HungUp = true;
    return false;
}

void CTAPIApp::SayWhileHangingUp(CTAPILine& record, const std::string& text, CTAPILine::Step next, DWORD ms)
{
    // A tty that takes nothing more has no call left to hang up.
    if (Say(record, text))
        GoTo(record, next, ms);
    else
        EndConversation(record, 0);
}

// Error 0 leaves the record's error as it is. The tty stays open and the record stays in the map
// until the owner closes or releases the line.
void CTAPIApp::EndConversation(CTAPILine& record, DWORD error)
{
    if (error)
        record.SetError(error);
    if (record.m_State == TLS_Closing)
        record.m_State = TLS_Idle;
    record.m_Step = Step::Done;
}

// The step decides what a result means: OK leads from init to dialling or waiting, but completes a
// hang-up. Results that a step does not name leave it and its deadline running.
void CTAPIApp::Reply(CTAPILine& record, ModemReply reply)
{
    const ModemWaitsTp& waits = ModemWaits();
    switch (record.m_Step) {
    case Step::Init:
        if (reply == ModemReply::Error) {
            EndConversation(record, TAPIEC(LINEERR_OPERATIONFAILED));
        } else if (reply == ModemReply::Ok && record.m_DialCommand.empty()) {
            record.m_State = TLS_WaitingForCall;
            GoTo(record, Step::Wait, INFINITE);
        } else if (reply == ModemReply::Ok) {
            if (Say(record, record.m_DialCommand))
                GoTo(record, Step::Dial, waits.dialMs);
            else
                EndConversation(record, TAPIEC(LINEERR_OPERATIONFAILED));
        }
        return;
    case Step::Wait:
        // The owner of the line answers the call.
        if (reply == ModemReply::Ring) {
            // Answering shares the dial step, so CONNECT, the failures and the time limit are
            // treated as for an outgoing call.
            if (Say(record, "ATA\r"))
                GoTo(record, Step::Dial, waits.dialMs);
            else
                EndConversation(record, TAPIEC(LINEERR_OPERATIONFAILED));
        }
        return;
    case Step::Dial:
        if (reply == ModemReply::Connect) {
            record.m_State = TLS_Connected;
            record.m_DataHandle = record.m_Serial->Fd();
            // Set without GoTo, as an online line has no deadline to start.
            record.m_Step = Step::Online;
        } else if (DWORD error = CallFailure(reply)) {
            EndConversation(record, error);
        }
        return;
    case Step::Attention:
    case Step::HangUp:
        // Only OK shows that the modem is back in command mode; a NO CARRIER from the dropped call
        // is passed over.
        if (reply == ModemReply::Ok)
            EndConversation(record, 0);
        return;
    default:
        return;  // the OK to "+++" and anything else while hanging up
    }
}

// While hanging up, an expired wait is the regular way to the next attempt: DTR low, "AT",
// silence, "+++", silence, "ATH". With the default waits, five steps of 1000 ms each, a modem that
// never answers is given up after about 5 seconds.
void CTAPIApp::StepTimedOut(CTAPILine& record)
{
    const ModemWaitsTp& waits = ModemWaits();
    switch (record.m_Step) {
    case Step::Init:
        EndConversation(record, TAPIEC(LINEERR_OPERATIONFAILED));
        return;
    case Step::Dial:
        EndConversation(record, DisconnectEC(LINEDISCONNECTMODE_NOANSWER));
        return;
    case Step::DtrDown:
        // DTR is raised again before the modem is addressed; an OK to this "AT" means the drop has
        // already ended the call.
        record.m_Serial->SetModemLines(true);
        SayWhileHangingUp(record, "AT\r", Step::Attention, waits.hangUpReplyMs);
        return;
    case Step::Attention:
        // Still online, or a line without modem lines: escape to command mode.
        GoTo(record, Step::GuardBefore, waits.guardMs);
        return;
    case Step::GuardBefore:
        // Sent without a CR: the modem takes the three characters as an escape only with silence
        // before and after them.
        SayWhileHangingUp(record, "+++", Step::GuardAfter, waits.guardMs);
        return;
    case Step::GuardAfter:
        SayWhileHangingUp(record, "ATH\r", Step::HangUp, waits.hangUpReplyMs);
        return;
    case Step::HangUp:
        // The last attempt went unanswered, so the owner gets an error instead of a completed
        // hang-up.
        EndConversation(record, TAPIEC(LINEERR_OPERATIONFAILED));
        return;
    default:
        return;
    }
}
