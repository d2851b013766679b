// The DP port's optimised auto mode: one measured-value request in flight per
// slave, read back as soon as the slave has the reply, decoded into 13-byte
// records for the slave's auto mode.
#include "COMM/connections/AutoMode.h"
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/ProfiBusDPDLL.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusValueReply.h"
#include "COMM/ports/ProfiBusWaits.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

using namespace comm;

namespace {

constexpr DWORD kPassWaitMs = 500;
// Used while no average reply time is known yet for the slave.
constexpr DWORD kInFlightWaitMs = 10;
constexpr int64_t kMaxReplyWaitMs = 100;
// Reading starts this much before the average reply time is reached.
constexpr int64_t kReplyLeadMs = 5;
constexpr DWORD kIdleWaitCapMs = 1000;
constexpr DWORD kMaxSampleMs = 1000;
constexpr BYTE kMaxReplyCount = 10;
constexpr WORD kReplyCounterModulo = 20;
// The periodic shortening in KorQA_ReadReply applies only above this value, so it cannot bring the
// average down to zero, which would mean unknown.
constexpr DWORD kAverageFloorMs = 20;
constexpr DWORD kAverageStepMs = 10;
constexpr int kRunningState = 1;

// The request: counter, then command bytes 0x04 0x20.
constexpr BYTE kRequestCommand[2] = {0x04, 0x20};
constexpr BYTE kReplyHeader = 3;

// Ticks until a tick count, negative when it has passed.
int64_t Until(DWORD tick) { return int32_t(tick - Now()); }

}  // namespace

// A record stays active until KorQA_Finalize has completed its stop, so this still returns true
// while a stop waits for the last reply.
bool CProfiBusDPPort::OptAutoModeActive()
{
    CStackCS lock(m_PortCS);
    for (int a = 0; a <= m_HighestSlave; ++a)
        if (m_KorQAMStates[a].active)
            return true;
    return false;
}

void CProfiBusDPPort::Do_InitOptAutoMode()
{
    // Cleared first: an auto mode enabled during the walk triggers again.
    ClearTriggerBits(kTriggerInitOptAutoMode);
    // Two walks are needed: the first finds the slaves that still have a connection, so that
    // records without one lose their pointer before the second walk attaches the current auto
    // modes.
    bool used[kSlaveCount] = {};
    ForEachConnection([&](CConnection& conn) {
        int device = -1;
        int port = -1;
        conn.GetInfo(device, port);
        if (device >= 0 && device < kSlaveCount)
            used[device] = true;
    });
    for (int a = 0; a <= m_HighestSlave; ++a)
        if (!used[a])
            m_KorQAMStates[a].autoMode = nullptr;

    // Rebuilt from nothing; the flag comes back only if a connection has an auto mode with the DP
    // optimisation method.
    m_PropertyFlags &= ~kPropOptAutoModeRunning;
    ForEachConnection([&](CConnection& conn) {
        int device = -1;
        int port = -1;
        conn.GetInfo(device, port);
        if (device < 0 || device >= kSlaveCount)
            return;
        CAutoMode* am = nullptr;
        conn.GetAutoModeObject(am);
        KorQAMStateTp& record = m_KorQAMStates[device];
        // An unchanged auto mode keeps its counter, its request in flight and its average, so a
        // repeated initialisation does not disturb a running transfer.
        if (record.autoMode != am)
            record = KorQAMStateTp();  // another auto mode starts afresh
        record.autoMode = am;
        if (am && am->GetOptimizationMethod() == OptProfibusDP)
            m_PropertyFlags |= kPropOptAutoModeRunning;
    });
}

void CProfiBusDPPort::Do_OptAutoMode(CStackCS&, DWORD& waitMs)
{
    // Upper limit for the pass; the steps for the slaves can only lower it, so the slave that is
    // due first decides when the next pass runs.
    waitMs = kPassWaitMs;
    for (int a = 0; a <= m_HighestSlave; ++a) {
        // Checked again before each slave, because closing, termination or a pending
        // initialisation can come up during the pass.
        if (GetState() != PortOpen || (TriggerFlags() & (kTriggerTerminate | kTriggerInitOptAutoMode)))
            return;
        KorQAMStateTp& record = m_KorQAMStates[a];
        if (!record.autoMode)
            continue;
        // Only an auto mode still attached to a connection of this slave is
        // used; the connection's lock keeps it attached during the step.
        bool attached = false;
        DWORD code = kOk;
        ForEachConnection([&](CConnection& conn) {
            int device = -1;
            int port = -1;
            conn.GetInfo(device, port);
            CAutoMode* am = nullptr;
            conn.GetAutoModeObject(am);
            // The stored pointer is only compared here, not followed, until a connection confirms
            // it. Once one has matched, further connections with the same auto mode are passed
            // over, so a slave gets one step per pass.
            if (attached || device != a || am != record.autoMode)
                return;
            attached = true;
            code = RunOptRecord(record, BYTE(a), waitMs);
        });
        // Later passes skip the slave until Do_InitOptAutoMode attaches an auto mode again.
        if (!attached)
            record.autoMode = nullptr;
        if (code == kDPBoardGone)
            return;
    }
}

// Takes one slave through start or stop handling, then initialisation, sending, reading and
// finalising. Each step checks the record and returns at once when it has nothing to do, so a
// single pass can initialise, send and already look for the reply. Errors other than a missing
// board are not returned; the record keeps its state and the next pass tries again.
DWORD CProfiBusDPPort::RunOptRecord(KorQAMStateTp& record, BYTE slave, DWORD& waitMs)
{
    CAutoMode* am = record.autoMode;
    CStackCS amLock(am->m_AMCS);
    const DWORD flags = am->GetFlags();
    const bool start = (flags & CAutoMode::kFlagTransfer) && !record.active;
    if ((flags & CAutoMode::kFlagStopRequested) && record.active && !record.stopRequested)
        record.stopRequested = true;
    if (start && record.stopRequested) {
        record.stopRequested = false;  // a restart cancels the stop
        return kOk;
    }
    if (start)
        record.active = true;
    if (!record.active)
        return kOk;

    bool notOnline = false;
    bool arrived = false;
    // True when the board is gone, which ends the whole pass.
    auto boardGone = [&](DWORD code) {
        notOnline = notOnline || code == kDPSlaveNotReady;
        return code == kDPBoardGone;
    };
    // The order matters: KorQA_Init fetches the counter that KorQA_SendRequest advances, and
    // KorQA_ReadReply compares against the advanced value.
    if (boardGone(KorQA_Init(record, slave)) || boardGone(KorQA_SendRequest(record, slave)) ||
        boardGone(KorQA_ReadReply(record, slave, arrived)))
        return kDPBoardGone;
    if (arrived) {
        // Posted without the auto mode's lock: the hand-over that the post
        // starts takes the device's buffer lock first and this lock inside it.
        amLock.Unlock();
        // The reply still sits in m_Interface, so it has to be posted before the next Prepare
        // clears that block.
        KorQA_PostResult(record);
        amLock.Lock();
        // The request slot is free again, so the next pass should follow at once and send the next
        // request.
        waitMs = 0;
    }
    KorQA_Finalize(record, waitMs, notOnline);
    return kOk;
}

// Reads the slave's input area into m_Interface for both initialisation and reply polling. The
// online result has a meaning only when kOk is returned; name goes into the log text.
DWORD CProfiBusDPPort::KorQA_InSlv(BYTE slave, bool& online, const char* name)
{
    online = false;
    if (GetState() != PortOpen)
        return kPortNotOpen;
    if (TriggerFlags() & kTriggerTerminate)
        return kPortDestroyed;
    Prepare(slave, 255);
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_in_slv)) {
        const DWORD code = CProfiBusDPDLL::DPEC(dp);
        if (dp != kDPResultBoardGone)
            LogFailure(std::string("CProfiBusDPPort::") + name + " - Failed to receive bytes.", code);
        return code;
    }
    online = DataValid();
    return kOk;
}

// Synchronises the record with the slave before the first request. Until it succeeds, the other
// steps do nothing and each pass tries it again.
DWORD CProfiBusDPPort::KorQA_Init(KorQAMStateTp& record, BYTE slave)
{
    if (record.initialised)
        return kOk;
    // Stopped before it ever ran: nothing to start.
    if (record.autoMode->GetState() == CAutoMode::kStopped) {
        record.active = false;
        return kOk;
    }
    bool online = false;
    if (DWORD err = KorQA_InSlv(slave, online, "KorQA_Init"))
        return err;
    if (!online) {
        zebutil::LogMsgLn("CProfiBusDPPort::KorQA_Init - Slv not online.");
        return kDPSlaveNotReady;
    }
    if (m_Interface.length < kReplyHeader) {
        zebutil::LogMsgLn("CProfiBusDPPort::KorQA_Init - Invalid reply. Not enough data delivered by the device!");
        return kDPInvalidReply;
    }
    // The slave's input area may still show an old reply. If that carries counter 7, the first
    // request goes out with 8, so the old bytes are not taken for its answer.
    record.counter = m_Interface.data[0];
    record.initialised = true;
    record.sentAt = 0;
    record.pauseUntil = 0;
    // With a count of zero the first new sample replaces the average instead of being mixed with
    // the former one.
    record.replyCount = 0;
    record.autoMode->SetState(kRunningState);
    return kOk;
}

DWORD CProfiBusDPPort::KorQA_SendRequest(KorQAMStateTp& record, BYTE slave)
{
    // A nonzero sentAt blocks sending, which keeps it to one request in flight per slave; a
    // requested stop lets the open request finish but starts no other.
    if (!record.initialised || record.stopRequested || record.sentAt)
        return kOk;
    if (record.pauseUntil) {
        if (Until(record.pauseUntil) > 0)
            return kOk;
        record.pauseUntil = 0;
    }
    // Zero is left out, so 255 is followed by 1.
    do
        ++record.counter;
    while (record.counter == 0);
    if (GetState() != PortOpen)
        return kPortNotOpen;
    if (TriggerFlags() & kTriggerTerminate)
        return kPortDestroyed;
    // The whole output area is written; the bytes behind the three request bytes are zero because
    // Prepare clears the block.
    Prepare(slave, m_OutLen[slave]);
    m_Interface.data[0] = record.counter;
    m_Interface.data[1] = kRequestCommand[0];
    m_Interface.data[2] = kRequestCommand[1];
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_out_slv)) {
        const DWORD code = CProfiBusDPDLL::DPEC(dp);
        if (dp != kDPResultBoardGone)
            LogFailure("CProfiBusDPPort::KorQA_SendRequest - Failed to send bytes.", code);
        return code;
    }
    record.sentAt = Now();
    // Zero means no request in flight, so a send at tick 0 is stored as the tick before it, which
    // makes the measured time 1 ms too long.
    if (record.sentAt == 0)
        record.sentAt = 0xFFFFFFFF;
    return kOk;
}

DWORD CProfiBusDPPort::KorQA_ReadReply(KorQAMStateTp& record, BYTE slave, bool& arrived)
{
    arrived = false;
    if (!record.initialised || !record.sentAt)
        return kOk;
    bool online = false;
    if (DWORD err = KorQA_InSlv(slave, online, "KorQA_ReadReply"))
        return err;
    if (!online) {
        // After a long absence the record is initialised afresh, which takes over the slave's
        // counter again and drops the open request.
        if (Elapsed(record.sentAt) > ProfiBusWaits().offlineResetMs)
            record.initialised = false;
        return kDPSlaveNotReady;
    }
    const int length = m_Interface.length;
    if (length < kReplyHeader) {
        zebutil::LogMsgLn(
            "CProfiBusDPPort::KorQA_ReadReply - Invalid reply. Not enough data delivered by the device!");
        return kDPInvalidReply;
    }
    if (m_Interface.data[0] != record.counter)
        return kOk;  // not yet answered

    const DWORD now = Now();
    const DWORD elapsed = now - record.sentAt;
    // Cleared only after the elapsed time is taken; from here on a new request may be sent.
    record.sentAt = 0;
    if (ValueReplyEmpty(m_Interface.data, length)) {
        // An empty reply delays the next request by the idle delay and does not enter the average.
        record.pauseUntil = now + m_IdleDelay;
        if (record.pauseUntil == 0)
            record.pauseUntil = 1;
    } else if (elapsed <= kMaxSampleMs) {
        if (record.replyCount == 0) {
            record.averageMs = elapsed;
        } else {
            // Running mean whose weight is capped. With 4 replies averaging 50 ms, a sample of 60
            // gives (60 + 4 * 50) / 5 = 52. From the tenth reply on, n stays 9, so a sample of 100
            // gives (100 + 9 * 50) / 10 = 55.
            const DWORD n = std::min<DWORD>(record.replyCount, kMaxReplyCount - 1);
            record.averageMs = (elapsed + n * record.averageMs) / (n + 1);
        }
        if (record.replyCount < kMaxReplyCount)
            ++record.replyCount;
        record.replyCounter = WORD((record.replyCounter + 1) % kReplyCounterModulo);
        // The samples contain the port's own waiting, since a reply is timed when it is read.
        // Every twentieth counted reply therefore lowers the average, for example from 50 to 40
        // ms, so that reading starts earlier and can notice a faster slave.
        if (record.replyCounter == 0 && record.averageMs > kAverageFloorMs)
            record.averageMs -= kAverageStepMs;
    }
    arrived = true;
    return kOk;
}

void CProfiBusDPPort::KorQA_PostResult(KorQAMStateTp& record)
{
    BYTE records[kMaxValueRecords * kValueRecordSize];
    const int count = DecodeValueReply(m_Interface.data, m_Interface.length, records);
    if (count > 0)
        record.autoMode->PostMeasuredValues(records, DWORD(count * kValueRecordSize));
}

// Lowers the pass's wait to what this slave needs and completes a stop once no reply is awaited
// any more.
void CProfiBusDPPort::KorQA_Finalize(KorQAMStateTp& record, DWORD& waitMs, bool notOnline)
{
    if (record.initialised && !notOnline && (!record.stopRequested || record.sentAt)) {
        // Stays -1 when the record has neither a pause nor an open request and so asks for no
        // particular wait.
        int64_t wanted = -1;
        if (record.pauseUntil) {
            wanted = std::max<int64_t>(0, Until(record.pauseUntil));
        } else if (record.sentAt) {
            wanted = kInFlightWaitMs;
            if (record.averageMs) {
                // Signed: an overdue reply is read at once, not after the cap.
                const int64_t late = int64_t(record.averageMs) - int64_t(Elapsed(record.sentAt)) - kReplyLeadMs;
                // With an average of 60 ms and 20 ms gone since sending, the wait is 60 - 20 - 5 =
                // 35 ms. After 80 ms the result is -25 and becomes 0; an average of 400 right
                // after sending is cut to 100.
                wanted = std::clamp<int64_t>(late, 0, kMaxReplyWaitMs);
            }
        }
        if (wanted >= 0 && wanted < waitMs)
            waitMs = DWORD(wanted);
    }
    // A request that can no longer be answered does not hold the stop up.
    if (record.stopRequested && (!record.sentAt || !record.initialised)) {
        record.active = false;
        record.stopRequested = false;
        // A later start has to read the slave's counter again.
        record.initialised = false;
        CAutoMode* am = record.autoMode;
        am->SetState(CAutoMode::kStopped);
        am->ResetFlags(CAutoMode::kFlagStopRequested);
        // State and flag are set before the event, so a woken waiter finds the stop complete.
        // Taking the pointer out first means the event is signalled once per stop.
        if (CEvent* done = std::exchange(am->m_pStopEvent, nullptr))
            done->SetEvent();
    }
    if (!record.initialised || notOnline)
        waitMs = std::min(waitMs, kIdleWaitCapMs);
}
