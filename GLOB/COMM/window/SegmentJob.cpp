/*
 * Carries a request and its reply through a sliding window of overlapped writes, leaving the PDU
 * format to virtual methods of the derived class. StartWindow sets up the window; the state
 * handlers then send the segments, switch over and collect the reply. The window is the
 * m_Outstanding ring slots from m_CurIndex on, holds data PDUs and ACKs alike and is released from
 * its oldest end. One deadline serves the phases in turn and is set anew at each step.
 * TerminateJob only changes the job's state, so callers return or check the state after it.
 */
#include "COMM/window/SegmentJob.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/protocols/Protocol.h"
#include "COMM/window/SlWOverlapped.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace comm;

namespace {

constexpr int kPduRetries = 2;
constexpr DWORD kSegmentJobReadBufferSize = 32768;
constexpr DWORD kAckSlotWaitMs = 1000;
constexpr DWORD kFinishWaitMs = 1000;
constexpr DWORD kLostBytes = 0x30001;  // a serial read's overrun
constexpr WORD kProgressFull = 1000;
constexpr WORD kSegmentJobSegmentCount = 0x8000;
constexpr BYTE kSegmentJobStx = 0x02;

}  // namespace

CSegmentJob::CSegmentJob(bool jobFlag) : CSlWJob(jobFlag)
{
    // The last ACK and a cancel PDU must still reach the peer after the end.
    m_KeepSentAtEnd = true;
}

CSegmentJob::~CSegmentJob() = default;

// The state is read before the base call, which may change it, and kept only if the cancel was
// accepted. Do_Cancelling uses it to decide whether to go on waiting for the peer.
DWORD CSegmentJob::CancelIt()
{
    CStackCS lock(m_JobCS);
    const int state = m_State;
    const DWORD code = CJob::CancelIt();
    if (code == kOk)
        m_ResumeState = state;
    return code;
}

bool CSegmentJob::StartWindow(DWORD segmentSize)
{
    auto* conn = dynamic_cast<CSlWConnection*>(m_pConn);
    m_pRing = conn ? conn->Ring() : nullptr;
    if (!m_pRing || m_pRing->Count() == 0 || segmentSize == 0) {
        TerminateJob(kInternalError);
        return false;
    }
    if (!m_pPort->IsOpen()) {
        TerminateJob(kPortNotOpen);
        return false;
    }
    if (EndOnBrokenLine())
        return false;
    m_ReadBuf.reset(new (std::nothrow) BYTE[kSegmentJobReadBufferSize]);
    if (!m_ReadBuf) {
        TerminateJob(kOutOfMemory);
        return false;
    }
    m_pPort->Flush(true, true, m_PortAddr);
    const DWORD size = m_Request.GetSize();
    // Rounds up, with at least one PDU: 2500 bytes in segments of 1000 give 3, 2000 give 2, and an
    // empty request gives 1. ReleaseAcknowledged divides by this, so it must not be 0.
    m_NrOfRequestPDUs = int(size / segmentSize) + ((size % segmentSize) != 0 || size / segmentSize == 0 ? 1 : 0);
    m_NextInOrder = m_FirstNumber;
    m_Outstanding = 0;
    m_CurIndex = 0;
    m_pCurSlot = nullptr;
    SetState(SendingRequest);
    return true;
}

bool CSegmentJob::SendNextSegment()
{
    // An empty window starts again at slot 0 with a fresh deadline.
    if (m_Outstanding == 0) {
        m_CurIndex = 0;
        m_pCurSlot = m_pRing->Slot(0);
        SetDeadline(PduDeadline());
        m_OldestWritten = false;
    }
    CGlbMem* pdu = nullptr;
    bool last = false;
    short number = 0;
    DWORD code = BuildSegmentPDU(m_NextSegment, pdu, last, number);
    if (code != kOk) {
        TerminateJob(code);
        return false;
    }
    DWORD sent = 0;
    // The sum can pass the ring's end: with m_CurIndex 2 and one PDU outstanding in a ring of
    // three it is 3, so Slot has to wrap the index.
    code = m_pRing->Slot(m_CurIndex + m_Outstanding)->Send(number, pdu, sent, m_PortAddr, kPduRetries, kDataKind);
    // Only a pending write counts as started; a plain kOk is treated as an internal error too.
    if (code != kIoPending) {
        TerminateJob(code == kOk ? kInternalError : code);
        return false;
    }
    ++m_Outstanding;
    ++m_NextSegment;
    m_AllSent = last;
    return true;
}

// Returns true once the oldest PDU is completely written, or if the window is empty. False means
// that the job was terminated or is being cancelled, and the caller must return.
bool CSegmentJob::WaitForOldestWrite()
{
    if (m_Outstanding == 0)
        return true;
    CSlWOverlapped* oldest = m_pRing->Slot(m_CurIndex);
    DWORD bytes = 0;
    DWORD code = oldest->GetResult(bytes, 0);
    while (code == kIoPending) {
        m_pPort->WaitForPortEv(RemainingTime(), oldest, nullptr);
        code = oldest->GetResult(bytes, 0);
        DWORD broken = 0;
        // The line is checked only while the write is pending, so a write that has just finished
        // is still judged by its own result.
        const bool lineBroken = code == kIoPending && m_pPort->LineBroken(broken);
        if (m_CancelFlag || lineBroken || (code == kIoPending && DeadlineExpired())) {
            if (m_pPort->CancelIO() == 0)
                m_pPort->Flush(true, true, m_PortAddr);
            // On a cancel the job is not terminated here, which leaves the ending to
            // Do_Cancelling.
            if (!m_CancelFlag)
                TerminateJob(lineBroken ? broken : kWriteFailed);
            return false;
        }
    }
    if (code != kOk) {
        TerminateJob(code);
        return false;
    }
    if (!oldest->Buffer() || bytes != oldest->Buffer()->GetSize()) {
        zebutil::LogMsgLn("%s::Do_SendingRequest - fatal overlapped error in the I/O subsystem!", JobName());
        TerminateJob(kInternalError);
        return false;
    }
    return true;
}

// Moves the window on by one slot, in a ring of three from 2 back to 0. Clearing m_OldestWritten
// makes Do_SendingRequest start a new wait for the PDU that is now oldest.
void CSegmentJob::ReleaseOldest()
{
    m_pRing->Slot(m_CurIndex)->Recycle(true);
    --m_Outstanding;
    m_CurIndex = int((DWORD(m_CurIndex) + 1) % m_pRing->Count());
    m_pCurSlot = m_Outstanding > 0 ? m_pRing->Slot(m_CurIndex) : nullptr;
    m_OldestWritten = false;
}

bool CSegmentJob::OldestAcknowledged() const
{
    const CSlWOverlapped* oldest = m_pRing->Slot(m_CurIndex);
    return m_Outstanding > 0 && (oldest->m_Flag1 || oldest->Kind() == kAckKind);
}

// Frees slots strictly from the oldest on. If segment 1 is acknowledged but 0 is not, both stay.
void CSegmentJob::ReleaseAcknowledged()
{
    bool released = false;
    while (m_Outstanding > 0) {
        CSlWOverlapped* oldest = m_pRing->Slot(m_CurIndex);
        DWORD bytes = 0;
        // Even an acknowledged slot must stay while its write is pending, because the write still
        // uses the buffer.
        if (oldest->GetResult(bytes, 0) == kIoPending)
            break;
        // Over a reliable line every written PDU counts as acknowledged; ACKs need none.
        if (!ReliableLine() && !oldest->m_Flag1 && oldest->Kind() != kAckKind)
            break;
        if (oldest->Kind() == kDataKind) {
            ++m_Released;
            released = true;
        }
        ReleaseOldest();
    }
    if (released) {
        // Progress is in thousandths of the data PDUs: 2 of 3 give 666. Released ACKs do not
        // count.
        m_SendProgress = WORD(DWORD(m_Released) * kProgressFull / DWORD(m_NrOfRequestPDUs));
        NotifyProgress();
    }
}

// Works in two passes, so that a slot without retries ends the job before anything is sent again.
// The second pass leaves out slots whose earlier write is still pending.
bool CSegmentJob::ResendUnacknowledged()
{
    for (int i = 0; i < m_Outstanding; ++i) {
        CSlWOverlapped* slot = m_pRing->Slot(m_CurIndex + i);
        if (slot->m_Flag1 || slot->Kind() != kDataKind)
            continue;
        if (slot->RetriesLeft() <= 0) {
            TerminateJob(kPduRetriesExhausted);
            return false;
        }
        slot->m_Flag2 = 1;
    }
    for (int i = 0; i < m_Outstanding; ++i) {
        CSlWOverlapped* slot = m_pRing->Slot(m_CurIndex + i);
        DWORD bytes = 0;
        if (!slot->m_Flag2 || slot->GetResult(bytes, 0) == kIoPending)
            continue;
        DWORD sent = 0;
        const DWORD code = slot->Resend(sent, m_PortAddr);
        if (code != kIoPending) {
            TerminateJob(code == kOk ? kInternalError : code);
            return false;
        }
    }
    SetDeadline(PduDeadline());
    // The resent PDU has to get onto the line first; the wait for the peer then starts anew.
    m_OldestWritten = false;
    return true;
}

void CSegmentJob::Do_SendingRequest()
{
    if (m_CancelFlag)
        return;
    if (!m_pPort->IsOpen()) {
        TerminateJob(kPortNotOpen);
        return;
    }
    if (EndOnBrokenLine())
        return;
    const bool reliable = ReliableLine();
    // Each turn fills the window, waits for the oldest write, takes in ACKs, frees what is done
    // and resends after a timeout. It ends when the last segment is released or the state changes.
    for (;;) {
        while (!m_AllSent && DWORD(m_Outstanding) < m_pRing->Count()) {
            if (!SendNextSegment())
                return;
        }
        if (!WaitForOldestWrite())
            return;
        // The wait for the peer starts once the oldest PDU is on the line;
        // later turns (woken by whatever arrives) must not start it again.
        if (!m_OldestWritten) {
            m_OldestWritten = true;
            SetDeadline(PduDeadline());
        }
        if (!reliable && !OldestAcknowledged()) {
            ReceivePDUs();
            if (GetState() != SendingRequest || m_CancelFlag)
                return;
        }
        ReleaseAcknowledged();
        if (m_AllSent && m_Outstanding == 0) {
            SetState(RequestSent);
            return;
        }
        // On a reliable line a finished write frees its slot, so the next segments can go out at
        // once.
        if (reliable && !m_AllSent)
            continue;
        if (DeadlineExpired() && !ResendUnacknowledged())
            return;
    }
}

void CSegmentJob::ReceivePDUs()
{
    // A PDU kept from the sending phase is handled before anything is read.
    if (!m_PduKept)
        ReadPDUs();
    m_PduKept = false;
    if (GetState() >= Cancelling || m_CancelFlag)
        return;
    CheckReceived();
}

void CSegmentJob::ReadPDUs()
{
    // Waits only when nothing is there: the port signals a PDU's end, not
    // the bytes still waiting behind one that was taken.
    bool waited = false;
    for (;;) {
        if (EndOnBrokenLine() || m_CancelFlag)
            return;
        DWORD n = 0;
        const DWORD code = m_pPort->Rcv(m_ReadBuf.get(), kSegmentJobReadBufferSize, n, m_PortAddr);
        // Caps the count, as it is used next as a length within m_ReadBuf.
        n = std::min(n, kSegmentJobReadBufferSize);
        if (n > 0 && !m_RcvBuf.AddTail(n, m_ReadBuf.get())) {
            TerminateJob(kOutOfMemory);
            return;
        }
        // After an overrun the collected bytes have a gap, so all of them are dropped, including
        // those just added.
        if (code == kLostBytes)
            m_RcvBuf.SetSize(0);
        if (n > 0) {
            // The protocol judges the whole collected buffer, not just the new bytes.
            if (m_pProtocol->KickCheckBuffer(m_RcvBuf.GetPtr(), m_RcvBuf.GetSize(), 0))
                return;
            waited = false;
            continue;
        }
        // One wait without new bytes ends the read, so the caller can look at its deadline and
        // window again.
        if (waited || DeadlineExpired())
            return;
        m_pPort->WaitForPortEv(RemainingTime(), nullptr, nullptr);
        waited = true;
    }
}

void CSegmentJob::CheckReceived()
{
    while (m_RcvBuf.GetSize() > 0) {
        const BYTE* begin = m_RcvBuf.GetPtr();
        const void* stx = std::memchr(begin, kSegmentJobStx, m_RcvBuf.GetSize());
        // Without an STX no PDU can begin in these bytes, so none need keeping.
        if (!stx) {
            m_RcvBuf.SetSize(0);
            return;
        }
        // Drops the bytes before the STX, so that ParseFront finds the PDU at the buffer's start.
        m_RcvBuf.DeleteHead(DWORD(static_cast<const BYTE*>(stx) - begin));
        const ParsedPdu parsed = ParseFront();
        switch (parsed.verdict) {
        case ParsedPdu::kIncomplete:
            // The partial PDU stays in the buffer and the next read adds to it.
            return;
        case ParsedPdu::kSkip:
            m_RcvBuf.DeleteHead(parsed.bytes);
            continue;
        case ParsedPdu::kFailed:
            TerminateJob(parsed.code);
            return;
        case ParsedPdu::kWhole:
            break;
        }
        if (!TakePDU()) {
            m_PduKept = true;
            return;
        }
        // The PDU leaves the buffer before its ACK is built, so BuildAckPDU must rely on what
        // ParseFront stored and not on pointers into the buffer.
        m_RcvBuf.DeleteHead(parsed.bytes);
        if (!ReliableLine() && GetState() < Cancelling) {
            CGlbMem* ack = nullptr;
            bool ours = false;
            const DWORD code = BuildAckPDU(ack, ours);
            if (code != kOk) {
                TerminateJob(code);
                return;
            }
            if (ack)
                SendAckPDU(ack, ours);
        }
        if (GetState() >= Cancelling || m_CancelFlag)
            return;
    }
}

void CSegmentJob::MarkAcknowledged(WORD ackNumber, WORD nextExpected)
{
    // By then the request's slots are recycled and the window carries ACKs, so a late
    // acknowledgement has nothing to mark.
    if (GetState() == ReceivingReply)
        return;
    for (int i = 0; i < m_Outstanding; ++i) {
        CSlWOverlapped* slot = m_pRing->Slot(m_CurIndex + i);
        const WORD number = WORD(slot->Number());
        // An ACK for number 4 that expects 3 next marks 0, 1, 2 and 4; segment 3 stays open and is
        // resent after the deadline.
        if (slot->Kind() == kDataKind && (number == ackNumber || number < nextExpected))
            slot->m_Flag1 = 1;
    }
}

// Sets the flags only; ReleaseAcknowledged frees the slots once their writes are finished.
void CSegmentJob::MarkAllAcknowledged()
{
    for (int i = 0; i < m_Outstanding; ++i)
        m_pRing->Slot(m_CurIndex + i)->m_Flag1 = 1;
}

// Opens delivery: until this call HoldSegment only collects. A total of 0 makes the progress count
// segments instead.
void CSegmentJob::BeginReply(DWORD totalSize)
{
    m_TotalSize = totalSize;
    m_ReplyBegun = true;
}

// Sorts segments into order. If 1 is expected and 2 arrives, 2 is held; when 1 comes, both are
// delivered and 3 is expected. False means a duplicate; true can also follow a failure that has
// terminated the job.
bool CSegmentJob::HoldSegment(int number, const BYTE* data, DWORD n)
{
    if (number < m_NextInOrder || m_Held.count(number))
        return false;
    // A copy is needed because data points into the receive buffer, whose front is removed soon
    // after.
    auto held = std::make_unique<CGlbMem>();
    if (n > 0 && !held->AddTail(n, data)) {
        zebutil::LogMsgLn("%s::ProcessRcvdPDU - Failed to convert UserData to GlbMem.", JobName());
        TerminateJob(kOutOfMemory);
        return true;
    }
    m_Held[number] = std::move(held);
    while (m_ReplyBegun) {
        const auto next = m_Held.find(m_NextInOrder);
        if (next == m_Held.end())
            break;
        const DWORD code = Deliver(*next->second);
        if (code != kOk) {
            TerminateJob(code);
            return true;
        }
        m_Assembled += next->second->GetSize();
        m_Held.erase(next);
        ++m_NextInOrder;
    }
    SetReceiveProgress();
    return true;
}

// Reports 1000 only when the reply is complete without gaps. With no known total it gives the
// segment count with the top bit set, so 5 segments give 0x8005. Otherwise it rounds to
// thousandths: 500 of 1500 bytes give 333. The 64-bit product matters, as 5,000,000 bytes times
// 1000 exceeds 32 bits.
void CSegmentJob::SetReceiveProgress()
{
    if (ReplyComplete() && m_Held.empty())
        m_RcvProgress = kProgressFull;
    else if (m_TotalSize == 0)
        m_RcvProgress = WORD(kSegmentJobSegmentCount | ((m_NextInOrder - m_FirstNumber) & 0x7FFF));
    else
        m_RcvProgress = WORD(std::min<uint64_t>((uint64_t(m_Assembled) * kProgressFull + m_TotalSize / 2) / m_TotalSize,
                                                kProgressFull));
    NotifyProgress();
}

void CSegmentJob::SendAckPDU(CGlbMem* pdu, bool ours)
{
    // Owns the PDU from the start, so an early return frees it; release() below passes it on to
    // Send.
    std::unique_ptr<CGlbMem> owned(pdu);
    const DWORD start = Now();
    // Frees finished ACKs at the window's front. A data PDU there ends the loop, since it still
    // needs its acknowledgement. A pending ACK is waited for only if the ring is full, and for at
    // most kAckSlotWaitMs in total.
    while (m_Outstanding > 0) {
        CSlWOverlapped* oldest = m_pRing->Slot(m_CurIndex);
        DWORD bytes = 0;
        if (oldest->Kind() != kAckKind)
            break;
        if (oldest->GetResult(bytes, 0) == kIoPending) {
            const DWORD elapsed = Elapsed(start);
            if (DWORD(m_Outstanding) < m_pRing->Count() || elapsed >= kAckSlotWaitMs || m_CancelFlag)
                break;
            m_pPort->WaitForPortEv(kAckSlotWaitMs - elapsed, oldest, nullptr);
            continue;
        }
        ReleaseOldest();
    }
    if (m_CancelFlag)
        return;
    if (owned && DWORD(m_Outstanding) < m_pRing->Count()) {
        if (m_Outstanding == 0)
            m_pCurSlot = m_pRing->Slot(m_CurIndex);
        DWORD sent = 0;
        // An ACK gets no retries, and ResendUnacknowledged skips its kind.
        if (m_pRing->Slot(m_CurIndex + m_Outstanding)->Send(0, owned.release(), sent, m_PortAddr, 0, kAckKind) ==
            kIoPending) {
            ++m_Outstanding;
            // Another job's PDUs must not keep this one waiting.
            if (ours)
                SetDeadline(PduDeadline());
            return;
        }
    }
    zebutil::LogMsgLn("%s::CreateAndSendACK - overlapped AckSendOp failed", JobName());
    TerminateJob(kOverlappedSendFailed);
}

void CSegmentJob::Do_RequestSent()
{
    m_Request.SetSize(0);
    DWORD deadline = m_Timeout + m_pPort->MaxIdleTime();
    // Adds only the part of PduDeadline beyond the idle time, which is already counted. With a
    // timeout of 10000, an idle time of 50 and a PduDeadline of 2050, the wait is 12050 instead of
    // 10050.
    if (ReliableLine())
        deadline += PduDeadline() - m_pPort->MaxIdleTime();
    SetDeadline(deadline);
    // Empties the window, whose slots then serve the ACKs for the reply.
    m_pRing->RecycleAll(true);
    m_Outstanding = 0;
    m_pCurSlot = nullptr;
    SetState(ReceivingReply);
}

void CSegmentJob::Do_ReceivingReply()
{
    ReceivePDUs();
    if (GetState() != ReceivingReply || m_CancelFlag)
        return;
    // Both conditions are needed: if the last segment arrives while an earlier one is missing, it
    // is still held and the job waits on.
    if (ReplyComplete() && m_Held.empty())
        TerminateJob(kOk);
    else if (DeadlineExpired())
        TerminateJob(!m_Held.empty() || m_ReplyBegun ? IncompleteReplyCode() : kReplyTimeout);
}

// Retries are made for single PDUs inside the window, so this state counts as an error here.
void CSegmentJob::Do_WaitingForRetry() { TerminateJob(kInternalError); }

void CSegmentJob::Do_Cancelling()
{
    // Must be cleared first, because the receiving handler returns early while it is set and a
    // resumed wait would get nowhere.
    m_CancelFlag = false;
    if (m_pPort->IsOpen()) {
        CGlbMem* pdu = nullptr;
        DWORD code = BuildCancelPDU(pdu);
        // PDU and overlapped are members, so they outlive this call if it returns after CancelIO.
        m_pCancelPdu.reset(pdu);
        if (code != kOk) {
            zebutil::LogMsgLn("%s::Do_Cancelling - CreateCancelPDU failed.", JobName());
            TerminateJob(code);
            return;
        }
        m_pCancelOv = std::make_unique<COverlapped>(m_pPort);
        DWORD sent = 0;
        code = m_pCancelOv->Send(m_pCancelPdu->GetPtr(), m_pCancelPdu->GetSize(), sent, -1);
        const DWORD start = Now();
        const DWORD limit = ProtocolWaits().cancelWriteMs;
        while (code == kIoPending) {
            const DWORD elapsed = Elapsed(start);
            if (elapsed >= limit) {
                m_pPort->CancelIO();
                zebutil::LogMsgLn("%s::Do_Cancelling - SendCancelPDU failed.", JobName());
                TerminateJob(kInternalError);
                return;
            }
            m_pPort->WaitForPortEv(limit - elapsed, m_pCancelOv.get(), nullptr);
            code = m_pCancelOv->GetResult(sent, 0);
        }
        if (code != kOk) {
            TerminateJob(code);
            return;
        }
    }
    DWORD broken = 0;
    // A cancel during sending ends the job here. One after RequestSent goes back to waiting, and
    // the peer's answer or the deadline ends it.
    const int resume = m_ResumeState;
    // Once the whole request is out the peer answers the cancel with its own.
    if (resume < RequestSent || resume > ReceivingReply || m_pPort->LineBroken(broken)) {
        TerminateJob(kJobCancelled);
        return;
    }
    SetState(resume);
}

// Gives the last writes, such as the final ACK, up to kFinishWaitMs to get out before cancelling
// them. m_pRing is null if the job ended before StartWindow set it, and then there is nothing to
// wait for.
void CSegmentJob::FinishWindow()
{
    if (m_pRing && !WaitForOutstandingWrites(kFinishWaitMs))
        m_pPort->CancelIO();
    CSlWJob::Do_Finishing();
}

// Gives ids from 1 to 0x7FFF under a lock, since jobs share the counter. The first call seeds it
// from the clock.
WORD SegmentJobIds::Next()
{
    std::lock_guard guard(m_Lock);
    if (!m_Seeded) {
        const DWORD tick = Now();
        m_Counter = WORD(((tick >> 16) ^ tick) & 0x7FFF);
        m_Seeded = true;
    }
    // After 0x7FFF the mask gives 0, which the loop skips, so the next id is 1.
    do
        m_Counter = WORD((m_Counter + 1) & 0x7FFF);
    while (m_Counter == 0);
    return m_Counter;
}
