/*
 * Runs a serial port on a system line: opening with or without a call handshake, queued sending,
 * buffered receiving and closing. PullInput is the one place that reads the line; it sorts the
 * bytes into m_RxBuffer and the error marks into m_CommErrors, from where Rcv and CheckCommError
 * take them. A start method changes the state and triggers the port, and Do_Opening,
 * Do_WaitingForCall or Do_Closing does the rest. m_PortCS guards the buffer, the marks and the
 * state, and is taken again by methods called under it, so it must stay re-entrant.
 */
#include "COMM/ports/SysSerialPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/SerialResults.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>

using namespace comm;

namespace {

constexpr BYTE kCallAck = 0x15;      // the device takes the call; also our answer to a break
constexpr BYTE kCallRefused = 0x06;
constexpr BYTE kCallRequestStx = 0x02;
constexpr BYTE kCallRequestEtx = 0x03;
constexpr DWORD kBlockingWriteMs = 1000;
constexpr DWORD kMaxCallNumber = 65535;
constexpr size_t kReadChunk = 4096;
constexpr size_t kRxLimit = 0x10000;  // what a driver would buffer

constexpr DWORD kLineErrors = plat::kCommOverrun | plat::kCommRxParity | plat::kCommFrame | plat::kCommBreak;
constexpr DWORD kAnyError = kLineErrors | plat::kCommRxOver | plat::kCommTxFull | plat::kCommIoError;

// Accepts 0 to 65535, the range of the two bytes in the call request: "0x10" gives 16, "010" gives
// 8, and "70000" or "12x" is refused with number unchanged.
bool ParseCallNumber(const char* text, DWORD& number)
{
    // Decimal, 0x hexadecimal or 0 octal; an overflow gives a value out of range.
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 0);
    if (end == text || *end != '\0' || value < 0 || value > kMaxCallNumber)
        return false;
    number = DWORD(value);
    return true;
}

DWORD OpenErrorCode(int err)
{
    switch (plat::ClassifyLineError(err)) {
    case plat::LineError::NotFound:
        return kSerialPortNotFound;
    case plat::LineError::InUse:
        return kSerialPortInUse;
    default:
        return kSystemErrorOnOpen;
    }
}

}  // namespace

CSysSerialPort::CSysSerialPort() : CSysSerialPort(plat::MakePosixSerialLine()) {}

// Takes ownership of the line, so another implementation can stand in for the POSIX one.
CSysSerialPort::CSysSerialPort(std::unique_ptr<plat::SerialLine> line) : m_Line(std::move(line)) {}

CSysSerialPort::~CSysSerialPort()
{
    // The thread stops before the descriptor closes: its number may be reused at once.
    Destroy();
    CloseOSHandle();
}

// "COM3" becomes its mapped device or /dev/ttyS2; a name that is no COM name is used as the path
// itself.
std::string CSysSerialPort::SystemDeviceName(const std::string& configured)
{
    const unsigned n = ComNumber(configured);
    return n ? ComDevice(n) : configured;
}

DWORD CSysSerialPort::InitSerial(const char* device, DWORD baud, ParityTp parity, BYTE dataBits, BYTE stopBits,
                                 HandshakeTp hs, bool callHandshake, bool callNumber, bool echoRemoval,
                                 bool keepAlive, bool breakOnClose, bool breakIsFailure)
{
    if (DWORD err = PlausibilityCheck(baud, parity, dataBits, stopBits, hs))
        return err;
    if (stopBits != 1 && stopBits != 2) {
        zebutil::LogMsgLn("CSysSerialPort::InitSerial - invalid NrOfStopBits.");
        return kSerialInvalidStopBits;
    }
    plat::SerialParams dcb;
    dcb.baud = baud;
    dcb.dataBits = dataBits;
    dcb.parity = parity;
    dcb.stopBits = stopBits;
    dcb.hardwareHandshake = hs == HardwareHandshake;
    return InitSerial(device, dcb, callHandshake, callNumber, echoRemoval, keepAlive, breakOnClose, breakIsFailure);
}

// Only stores the settings. The device is opened by OpenOSHandle with each open job, so a wrong
// device name shows up there and not here.
DWORD CSysSerialPort::InitSerial(const char* device, const plat::SerialParams& dcb, bool callHandshake,
                                 bool callNumber, bool echoRemoval, bool keepAlive, bool breakOnClose,
                                 bool breakIsFailure)
{
    m_DeviceName = device ? device : "";
    m_Dcb = dcb;
    StoreFlags(callHandshake, callNumber, echoRemoval, keepAlive, breakOnClose, breakIsFailure);
    return CPort::Init(nullptr);
}

// Opens the device and brings all receive state back to its start before the settings are applied.
// If they fail, the line is closed again, so the next open job does not meet kWrongState.
DWORD CSysSerialPort::OpenOSHandle()
{
    if (m_Line->Fd() >= 0)
        return kWrongState;
    const std::string path = SystemDeviceName(m_DeviceName);
    if (int err = m_Line->Open(path)) {
        // Named whatever the reason: a port mapped to an adapter that is not
        // plugged in is told by its path.
        zebutil::LogMsgLn("CSysSerialPort::OpenOSHandle - Failed to open device %s (%s). SysErrCode: %i.",
                          path.c_str(), m_DeviceName.c_str(), err);
        return OpenErrorCode(err);
    }
    m_LastSendTick = 0;
    m_CommErrors = m_LastCommErrors = 0;
    m_BreakEvent = m_NewData = false;
    // The line's overrun counter is taken as the starting point; CheckCommError reports only a
    // change against it, not overruns from before this opening.
    m_OverrunsSeen = m_Line->Overruns();
    DropInput();
    if (int err = m_Line->Apply(m_Dcb)) {
        const bool refused = plat::ClassifyLineError(err) == plat::LineError::SettingsRefused;
        if (!refused)
            zebutil::LogMsgLn("CSysSerialPort::OpenOSHandle - Failed to set new comm state. SysErrCode: %i.", err);
        CloseOSHandle();
        return refused ? kSerialSettingsRefused : kSystemErrorOnOpen;
    }
    // Handed to the base class only once the settings are in force.
    SetLineDescriptor(m_Line->Fd());
    return kOk;
}

// Does nothing on a closed line, so the destructor may call it after a close job. Pending writes
// are cancelled first, and the base class gives up the descriptor before it is closed, as the
// number could then belong to another file.
void CSysSerialPort::CloseOSHandle()
{
    CStackCS lock(m_PortCS);
    if (m_Line->Fd() < 0)
        return;
    WriteQueue().Cancel();
    m_Line->Flush(true, true);
    CheckCommError();
    SetLineDescriptor(-1);
    m_Line->Close();
    DropInput();
}

// Ends in one of three ways: a failure ends the job at once, a line without call handshake is open
// at once, and with the handshake the job stays pending until Do_Opening or Do_WaitingForCall
// finishes it.
DWORD CSysSerialPort::StartOpenJob(CommResTp& res, const char* cfg)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartOpenJob(res, cfg))
        return err;
    const bool call = cfg && *cfg;  // an empty call number counts as none
    const DWORD flags = m_SerialFlags;
    DWORD callNumber = 0;
    DWORD result = kOk;
    // The number is checked before the device is touched, so a bad one causes no break on the
    // line.
    if ((flags & kCallNumber) && call && !ParseCallNumber(cfg, callNumber))
        result = kInvalidArgument;
    if (result == kOk)
        result = OpenOSHandle();
    if (result == kOk && (flags & kCallHandshake) && call) {
        SendBreak();
        if (flags & kCallNumber) {
            m_CommErrors = 0;
            // The number goes out low byte first: 258 is sent as 02 02 01 03.
            const BYTE request[4] = {kCallRequestStx, BYTE(callNumber), BYTE(callNumber >> 8), kCallRequestEtx};
            if (WriteFileBlocking(m_Line->Fd(), request, sizeof request, kBlockingWriteMs) != kOk)
                result = kSerialCallNotSent;
        }
        // Without closing here, the next open job would find the descriptor in use and fail with
        // kWrongState.
        if (result != kOk)
            CloseOSHandle();
    }
    if (result != kOk) {
        SetJobEndRes(result);
        return result;
    }
    m_WasOpen = false;
    if (flags & kCallHandshake) {
        SetJobStatus(call ? kProgressConnecting : kProgressWaitingForCall, nullptr);
        // With a number or text in cfg this side calls and waits for an answer; without it the
        // port waits for a break from the device.
        SetState(call ? PortOpening : PortWaitingForCall);
        m_CommErrors = 0;
        TriggerPortEv(kTriggerOpenPhase);
        return kOk;
    }
    SetState(PortOpen);
    TriggerPortEv(0);
    SetJobEndRes(kOk);
    return kOk;
}

void CSysSerialPort::LineHungUp(short)
{
    // What the peer sent before it went is taken in; the line reads 0 from now on.
    PullInput();
    zebutil::LogMsgLn("CSysSerialPort::Rcv - the line hung up.");
    m_BrokenEC = kSerialIoFailure;
}

// Waits for the device's answer to the call. The wait itself runs without the lock, so that other
// threads can cancel or close meanwhile; the state is therefore checked again after each wait.
void CSysSerialPort::Do_Opening()
{
    const DWORD start = Now();
    const DWORD limit = SerialLineWaits().callAnswerMs;
    for (;;) {
        const DWORD elapsed = Elapsed(start);
        if (elapsed > limit)
            break;
        // Only the time left is waited: after 3000 of 10000 ms at most another 7000, so stray
        // bytes do not prolong the limit.
        WaitForPortEv(limit - elapsed, nullptr, nullptr);
        CStackCS lock(m_PortCS);
        if (OpenPhaseInterrupted() || GetState() != PortOpening)
            return;
        if (DWORD code = 0; LineBroken(code)) {
            EndOpenPhase(code);
            return;
        }
        // Error marks from before the answer are dropped, so they cannot fail the first transfer.
        m_CommErrors = 0;
        PullInput();
        for (size_t i = 0; i < m_RxBuffer.size(); ++i) {
            if (m_RxBuffer[i] == kCallRefused || m_RxBuffer[i] == kCallAck) {
                const bool taken = m_RxBuffer[i] == kCallAck;
                // The first answer byte decides, and what precedes it is dropped. Bytes after it
                // stay: from 41 15 42 the call is taken and 42 is left for Rcv.
                m_RxBuffer.erase(m_RxBuffer.begin(), m_RxBuffer.begin() + long(i) + 1);
                EndOpenPhase(taken ? kOk : kSerialCallRefused);
                return;
            }
        }
        m_RxBuffer.clear();  // anything else is no answer
    }
    CStackCS lock(m_PortCS);
    EndOpenPhase(kSerialCallRefused);
}

// Makes one wait per call. Without a break it returns with the state unchanged, so the port keeps
// waiting for a call; a break is answered and ends the open phase.
void CSysSerialPort::Do_WaitingForCall()
{
    WaitForPortEv(SerialLineWaits().callAnswerMs, nullptr, nullptr);
    CStackCS lock(m_PortCS);
    if (OpenPhaseInterrupted() || GetState() != PortWaitingForCall)
        return;
    if (DWORD code = 0; LineBroken(code)) {
        EndOpenPhase(code);
        return;
    }
    PullInput();
    DWORD result = CheckCommError();
    bool breakSeen = false;
    // A line error is no failure here, since the awaited break is itself reported as one.
    // CheckCommError has already cleared m_CommErrors, so the marks are looked up in
    // m_LastCommErrors.
    if (result == kSerialLineError) {
        result = kOk;
        breakSeen = (m_LastCommErrors & plat::kCommBreak) != 0;
    }
    if (result == kOk && !breakSeen) {
        // Bytes or errors without a break are noise before the call and are thrown away, in the
        // driver and in the buffer.
        m_Line->Flush(false, true);
        DropInput();
        return;
    }
    if (result == kOk) {
        const BYTE answer = kCallAck;
        result = WriteFileBlocking(m_Line->Fd(), &answer, 1, kBlockingWriteMs);
    }
    m_CommErrors = 0;
    // Whatever came in with the break must not reach the first Rcv as data.
    DropInput();
    EndOpenPhase(result);
}

DWORD CSysSerialPort::StartCloseJob(CommResTp& res)
{
    CStackCS lock(m_PortCS);
    // Remembered for Do_Closing, which sees PortClosing and could not tell whether the port had
    // been open.
    const bool open = GetState() == PortOpen;
    if (DWORD err = CPort::StartCloseJob(res))
        return err;
    // The line closes on the port thread, which may be polling it now.
    m_WasOpen = open;
    SetState(PortClosing);
    SetJobStatus(kProgressClosing, nullptr);
    TriggerPortEv(0);
    return kOk;
}

void CSysSerialPort::Do_Closing()
{
    CStackCS lock(m_PortCS);
    DWORD code = 0;
    // The break has to go out before the descriptor closes, and only on a connection that was open
    // and still works.
    if (m_WasOpen && (m_SerialFlags & kBreakOnClose) && !LineBroken(code))
        SendBreak();
    CloseOSHandle();
    SetState(PortClosed);
    SetJobEndRes(ClosingResult());
}

DWORD CSysSerialPort::Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int)
{
    if (DWORD code; TransferRefused(len, sent, code))
        return code;
    CStackCS lock(m_PortCS);
    // An error collected since the last check is returned in place of sending. The check clears
    // it, so a later Send is not refused for the same mark.
    if (DWORD err = CheckCommError())
        return err;
    const DWORD result = WriteQueued(data, len, sent, ov);
    // Any attempt, even a failed one, restarts the silence after which the keep-alive byte is
    // sent.
    m_LastSendTick = Now();
    return result;
}

void CSysSerialPort::WriteFailed(int err)
{
    zebutil::LogMsgLn("CSysSerialPort::Send - failed with SysErrCode %i.", err);
    m_BrokenEC = kSerialIoFailure;
}

DWORD CSysSerialPort::Rcv(void* buf, DWORD max, DWORD& got, int)
{
    if (DWORD code; TransferRefused(max, got, code))
        return code;
    CStackCS lock(m_PortCS);
    PullInput();
    // An error comes before the data, but the bytes stay in the buffer and a later Rcv still gets
    // them.
    if (DWORD err = CheckCommError())
        return err;
    // With 10 bytes buffered and max 4, four are handed out and six remain for the next call.
    const size_t n = std::min<size_t>(max, m_RxBuffer.size());
    std::copy_n(m_RxBuffer.begin(), n, static_cast<BYTE*>(buf));
    m_RxBuffer.erase(m_RxBuffer.begin(), m_RxBuffer.begin() + long(n));
    got = DWORD(n);
    return RcvPostProc(buf, got, kOk);
}

// Empties the driver's buffer chunk by chunk until nothing more is there. Marks are added to those
// not yet taken by CheckCommError, so several chunks lose none.
void CSysSerialPort::PullInput()
{
    CStackCS lock(m_PortCS);
    if (m_Line->Fd() < 0)
        return;
    BYTE raw[kReadChunk];
    BYTE data[kReadChunk];
    for (;;) {
        const ssize_t n = m_Line->Read(raw, sizeof raw);
        if (n == 0 || (n < 0 && plat::ClassifyLineError(int(-n)) == plat::LineError::NothingYet))
            return;
        if (n < 0) {
            zebutil::LogMsgLn("CSysSerialPort::Rcv - failed with SysErrCode %i.", int(-n));
            m_BrokenEC = kSerialIoFailure;
            return;
        }
        uint32_t errors = 0;
        const size_t count = m_Decoder.Decode(raw, size_t(n), data, errors, m_Dcb.parity != NoParity);
        m_CommErrors |= errors;
        // Kept apart from m_CommErrors so that BreakRcvd can tell of a break without clearing any
        // marks.
        if (errors & plat::kCommBreak)
            m_BreakEvent = true;
        // On overflow the old bytes go and the new ones stay: 65000 buffered plus 1000 new exceed
        // 65536, so only the 1000 are kept.
        if (m_RxBuffer.size() + count > kRxLimit) {
            m_CommErrors |= plat::kCommRxOver;
            m_RxBuffer.clear();
        }
        m_RxBuffer.insert(m_RxBuffer.end(), data, data + count);
        if (count > 0)
            m_NewData = true;
    }
}

void CSysSerialPort::DropInput()
{
    m_RxBuffer.clear();
    // The decoder is reset with the buffer, so that nothing of the dropped stream affects the
    // bytes that follow.
    m_Decoder.Reset();
    m_NewData = false;
}

// Looks for data before and after the base class's wait. The first look is needed because an
// earlier wait without dataReady may already have pulled the bytes in, and the line would not
// signal them again.
DWORD CSysSerialPort::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady)
{
    if (dataReady)
        *dataReady = false;
    if (TriggerFlags() & kTriggerTerminate)
        return kWaitTerminate;
    auto takeNewData = [&] {
        CStackCS lock(m_PortCS);
        // The flag is cleared only for a caller that asked; a wait without dataReady leaves it for
        // the next reader.
        if (dataReady && m_NewData) {
            *dataReady = true;
            m_NewData = false;
        }
    };
    takeNewData();
    if (dataReady && *dataReady)
        return kWaitPortEvent;
    // The line is always watched: a break or an error mark may arrive while no
    // job reads. A broken line is not watched, or the wait would spin.
    DWORD code = 0;
    bool arrived = false;
    const DWORD result = CPort::WaitForPortEv(ms, ov, LineBroken(code) ? nullptr : &arrived);
    if (arrived)
        PullInput();
    takeNewData();
    return result;
}

DWORD CSysSerialPort::Flush(bool send, bool receive, int)
{
    if (GetState() != PortOpen)
        return kPortNotOpen;
    CStackCS lock(m_PortCS);
    if (send)
        WriteQueue().Cancel();
    m_Line->Flush(send, receive);
    // Bytes already pulled in are no longer in the driver, so the line's own flush does not reach
    // them.
    if (receive)
        DropInput();
    return FlushPostProc(send, receive, kOk);
}

int CSysSerialPort::CancelIO()
{
    CStackCS lock(m_PortCS);
    return m_Line->Fd() >= 0 ? CPort::CancelIO(m_Line->Fd()) : 0;
}

int CSysSerialPort::ConvertToHndl() { return m_Line->Fd(); }

void CSysSerialPort::SetCharForRcvdEvent(int ch)
{
    // Any received byte wakes the port; the character is only kept.
    CPort::SetCharForRcvdEvent(ch);
}

void CSysSerialPort::TriggerOnAnyChar()
{
    // Only the first call passes the setting on; exchange tells whether it was already set.
    if (!m_TriggerOnAnyChar.exchange(true))
        SetCharForRcvdEvent(0);
}

DWORD CSysSerialPort::SendBreak()
{
    CStackCS lock(m_PortCS);
    if (m_Line->Fd() < 0)
        return kWrongState;
    int err = m_Line->SetBreak(true);
    // Lasts about 20 bit times, rounded up: 3 ms at 9600 baud, 67 ms at 300. The lower limit of 1
    // avoids a division by zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(20000 / std::max<DWORD>(m_Dcb.baud, 1) + 1));
    // The break is ended even if starting it reported an error, and the first error is the one
    // kept.
    if (int off = m_Line->SetBreak(false); err == 0)
        err = off;
    if (err) {
        zebutil::LogMsgLn("CSysSerialPort::SendBreak failed - SysErrCode: %i.", err);
        return kSerialIoFailure;
    }
    return kOk;
}

bool CSysSerialPort::BreakRcvd()
{
    CStackCS lock(m_PortCS);
    return m_BreakEvent;
}

// Takes the collected marks and clears them, so each is reported once; m_LastCommErrors keeps a
// copy. A break on an open port with kBreakIsFailure gives kLineBroken and marks the line, other
// line errors give kSerialLineError, and an I/O error kSerialIoFailure. A receive overflow or full
// send buffer alone is logged and returns kOk.
DWORD CSysSerialPort::CheckCommError()
{
    CStackCS lock(m_PortCS);
    DWORD errors = m_CommErrors;
    m_CommErrors = 0;
    if (m_Line->Fd() >= 0) {
        const uint32_t overruns = m_Line->Overruns();
        if (overruns != m_OverrunsSeen)
            errors |= plat::kCommOverrun;
        m_OverrunsSeen = overruns;
    }
    m_LastCommErrors = errors;
    if (!(errors & kAnyError))
        return kOk;
    if (errors & kLineErrors) {
        std::string trace = "SerialLineErr:";
        if (errors & plat::kCommBreak)
            trace += " CE_BREAK";
        if (errors & plat::kCommFrame)
            trace += " CE_FRAME";
        if (errors & plat::kCommOverrun)
            trace += " CE_OVERRUN";
        if (errors & plat::kCommRxParity)
            trace += " CE_RXPARITY";
        zebutil::LogMsg("%s\r\n", trace.c_str());
        if (errors & plat::kCommBreak) {
            m_BreakEvent = false;
            // In the opening phases a break is part of the handshake, so it does not break the
            // line there.
            if (GetState() == PortOpen && (m_SerialFlags & kBreakIsFailure)) {
                m_BrokenEC = kLineBroken;
                return kLineBroken;
            }
        }
        return kSerialLineError;
    }
    if (errors & plat::kCommIoError) {
        zebutil::LogMsgLn("CSysSerialPort::CheckCommError - ClearCommError delivered CE_IOE.");
        return kSerialIoFailure;
    }
    if (errors & plat::kCommRxOver)
        zebutil::LogMsgLn("CSysSerialPort::CheckCommError - ClearCommError delivered CE_RXOVER.");
    if (errors & plat::kCommTxFull)
        zebutil::LogMsgLn("CSysSerialPort::CheckCommError - ClearCommError delivered CE_TXFULL.");
    return kOk;
}

// Bypasses the write queue and blocks up to kBlockingWriteMs. It does not lock;
// Do_Open_IdleProcessing calls it with the port lock held.
DWORD CSysSerialPort::SendByte(BYTE b)
{
    const DWORD result = WriteFileBlocking(m_Line->Fd(), &b, 1, kBlockingWriteMs);
    m_LastSendTick = Now();
    return result;
}
