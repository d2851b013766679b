/*
 * Runs a connection's transfer job, which alternates between a sending and a receiving state until
 * it is stopped or fails. Outgoing packets are fetched from the connection, cut into parts and
 * written through a ring of overlapped slots that are freed oldest first; a packet is finished
 * once its last part is out and the ring is empty. Incoming bytes pass from the frame buffer
 * (framed lines only) to the part buffer, then into one assembly packet, which goes to the
 * connection when whole. A failure marks the port broken; the next read notices it and ends the
 * requests, after which the job idles until stopped. For a limited peer, each receive cycle also
 * checks what is held for it and may refuse its packets or close the line.
 */
#include "COMM/redirector/RedirJob.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/PortTypes.h"
#include "COMM/ports/SerialResults.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirOverlapped.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirProtocol.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirTiming.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <new>

using namespace comm;

namespace {

constexpr DWORD kReadSize = 32768;
// A cycle reads again only while the bytes so far make no part head or usable frame; the bound
// gives sending its turn when the peer trickles.
constexpr int kReadsPerCycle = 10;
constexpr DWORD kTransferTimeout = 5000;
// Set in head byte 3 of a frame that carries a packet's first part. A receiver that has no
// sequence yet starts only at such a frame.
constexpr BYTE kFirstPartLink = 0x40;   // link byte A
// Bits 2 to 5 of head byte 3. A payload is taken only when they are all zero, and the first-part
// flag lies outside them.
constexpr BYTE kKindMask = 0x3C;
constexpr DWORD kLineLookMs = 50;  // the longest a look at a limited peer's line serves
// A limited peer that owes and took nothing this long is seen as not taking
// its replies: long enough that a reader a loaded machine paused is not.
constexpr DWORD kNotTakingMs = 5000;

// Byte 0 is the lowest: send number 1 is stored as 3 in byte 4, so HeadByte(0x300000000, 4) gives
// 3.
BYTE HeadByte(uint64_t head, int k) { return BYTE(head >> (8 * k)); }

// The body length a part's head gives.
DWORD PartLength(const BYTE* head)
{
    // The length is little-endian and starts at byte 2: 10 27 00 00 (hex) gives 10000. It does not
    // count the head itself.
    return DWORD(head[2]) | DWORD(head[3]) << 8 | DWORD(head[4]) << 16 | DWORD(head[5]) << 24;
}

// A packet of one part: first-part flag set.
std::unique_ptr<CRPCPacket> ControlPart(BYTE type, WORD id)
{
    std::unique_ptr<CRPCPacket> p(new (std::nothrow) CRPCPacket);
    if (!p || !p->AddTail(RPCPacketTp::kSize + 2, nullptr))
        return nullptr;
    p->WriteHeader({type, true, 0, 2});
    p->Write16(RPCPacketTp::kSize, id);
    return p;
}

}  // namespace

CRedirJob::CRedirJob(bool jobFlag) : CSlWJob(jobFlag) {}

CRedirJob::~CRedirJob() = default;

DWORD CRedirJob::SetRequest(void*, DWORD, const char*, CommResTp*, DWORD, WndMsgTp*, int, int)
{
    // The general entry is refused because this job takes its packets from the connection's queue;
    // InitTransfer sets it up instead.
    return kUnknownProtocol;
}

DWORD CRedirJob::InitTransfer(CommResTp* res)
{
    // Calls the base's version by name, since the override above would refuse. Only the result
    // record and the timeout are set.
    return CJob::SetRequest(nullptr, 0, nullptr, res, kTransferTimeout, nullptr, -1, -1);
}

DWORD CRedirJob::SlotCount() const
{
    // Zero without a ring, so SlotFree is false then.
    return m_pRRing ? m_pRRing->Count() : 0;
}

CRedirOverlapped* CRedirJob::Oldest() const
{
    // Valid only while something is outstanding; callers check m_Outstanding or know that no slot
    // is free.
    return m_pRRing->RSlot(m_CurIndex);
}

bool CRedirJob::SlotFree() const
{
    return DWORD(m_Outstanding) < SlotCount();
}

DWORD CRedirJob::SendDeadlineMs() const
{
    // The time allowed for the oldest outstanding send. It starts again when a send enters an
    // empty ring, when the next slot becomes the oldest, and after a resend.
    return m_pPort->MaxIdleTime() + redir::RedirWaits().sendExtraMs;
}

bool CRedirJob::StopAsked()
{
    // The connection's stop flag becomes a cancel of this job, asked for once, so that the loops
    // have only this method to check.
    if (m_pRedir->StopRequested() && !CancelRequested())
        RequestCancel();
    return CancelRequested();
}

void CRedirJob::Do_Starting()
{
    m_pRedir = static_cast<CRedirConnection*>(m_pConn);
    m_pRRing = m_pRedir->m_pRing.get();
    m_pRing = m_pRRing;
    // On TCP the parts follow each other bare; on other lines each part travels in a frame with
    // sequence numbers and acknowledgements. Part size depends on the line as well.
    const bool stream = m_pPort->GetPropertyFlags(nullptr) & kPropTcp;
    m_pFraming = stream ? nullptr : m_pRedir->m_pRedirProtocol;
    m_PartSize = !stream ? kFramedPartSize
                         : (dynamic_cast<CRedirPort*>(m_pPort) ? kRedirPortPartSize : kTcpPartSize);
    // The counters below describe an empty ring, so slots still in use from an earlier run are
    // given back first.
    if (m_pRRing)
        m_pRRing->RecycleAll(true);
    m_Outstanding = 0;
    m_CurIndex = 0;
    m_pCurReq.reset();
    m_PartsSent = 0;
    m_LastPartSent = false;
    m_PacketNumber = 0;
    m_ReplyId = m_PeerAbortId = m_AbortRequest = 0;
    m_AckDue = false;
    m_FrameBuffer.SetSize(0);
    m_PartBuffer.SetSize(0);
    m_pAssembly.reset(new (std::nothrow) CRPCPacket);
    try {
        m_ReadBuffer.resize(kReadSize);
    } catch (const std::bad_alloc&) {
        m_pAssembly.reset();  // reported as out of memory below
    }
    m_RcvReplyId = 0;
    m_Dropping = false;
    m_DropLeft = 0;
    m_UnsentOnLine = 0;
    m_AckedOnLine = 0;
    m_LineTookTick = Now();
    m_LineLookTick = 0;
    m_OwedSince = 0;
    m_LineBroken = false;
    m_InputEndTick = 0;
    // Minus one means no number yet: outgoing frames carry no acknowledgement until m_LastInOrder
    // is set, and the first data frame sent gets number 0.
    m_SendSeq = m_LastInOrder = -1;
    for (auto& slot : m_RcvSlots)
        slot.reset();
    // A null assembly stands for either failed allocation above; with an assembly present, the
    // ring or the framing is what is lacking.
    if (!m_pRRing || !m_pAssembly || (!stream && !m_pFraming)) {
        TerminateJob(m_pAssembly ? kWrongState : kOutOfMemory);
        return;
    }
    SetState(SendingRequest);
}

// Sending --------------------------------------------------------------------

DWORD CRedirJob::SendPart(std::unique_ptr<CRPCPacket> part)
{
    // The caller must have seen SlotFree, because the slot behind the last outstanding one is
    // reused unchecked. The deadline belongs to the oldest send, so only a send into an empty ring
    // starts it.
    if (m_Outstanding == 0)
        SetDeadline(SendDeadlineMs());
    CRedirOverlapped* slot = m_pRRing->RSlot(m_CurIndex + m_Outstanding);
    slot->Recycle(true);
    ++m_Outstanding;
    DWORD sent = 0;
    DWORD result = kOk;
    if (Framed()) {
        // Byte 3 holds the first-part flag, byte 4 the send number and byte 5 the acknowledged
        // number, the last two shifted left by one with a valid bit below. Sending number 2 while
        // acknowledging 3 gives 5 and 7. A null part makes a bare acknowledgement without number
        // or retries.
        uint64_t head = 0;
        const bool first = part && part->GetSize() > 1 && (part->GetPtr()[1] & RPCPacketTp::kFirstPart);
        head |= uint64_t(first ? kFirstPartLink : 0) << 24;
        int retries = 0;
        if (part) {
            m_SendSeq = m_SendSeq < 0 ? 0 : (m_SendSeq + 1) % kSeqCount;
            head |= uint64_t(m_SendSeq << 1 | 1) << 32;
            retries = m_pFraming->MaxNrRetries();
        }
        if (m_LastInOrder >= 0)
            head |= uint64_t(m_LastInOrder << 1 | 1) << 40;
        result = slot->Send(std::move(part), sent, m_PortAddr, m_pFraming, head, 1, retries);
        m_AckDue = false;
    } else {
        result = slot->Send(std::move(part), sent, m_PortAddr, nullptr, 0, 0, 0);
    }
    // Pending is the normal outcome of an overlapped write; CollectSends looks at its end later.
    return result == kIoPending ? kOk : result;
}

void CRedirJob::SendAck()
{
    // Only while no data frame is due that could carry it. A packet whose
    // last frame went out counts as sent: both ends may wait for the
    // acknowledgement of such a frame at once.
    const bool partsDue = m_pCurReq && !m_LastPartSent;
    // With no slot free, m_AckDue stays set and the acknowledgement goes with a later frame.
    if (Framed() && m_AckDue && !partsDue && SlotFree()) {
        DWORD result = SendPart(nullptr);
        if (result != kOk)
            BreakLine(result);
    }
}

bool CRedirJob::CollectSends(DWORD ms)
{
    // Frees slots strictly oldest first and returns true only when the ring is empty. With ms 0 it
    // merely polls: the first pending write ends it.
    const DWORD start = Now();
    while (m_Outstanding > 0) {
        CRedirOverlapped* slot = Oldest();
        DWORD bytes = 0;
        const DWORD result = slot->GetResult(bytes, 0);
        if (result == kIoPending) {
            const DWORD elapsed = Elapsed(start);
            if (elapsed >= ms)
                return false;
            m_pPort->WaitForPortEv(ms - elapsed, slot, nullptr);
            if (StopAsked())
                return false;
            continue;
        }
        // A written frame keeps its slot until it is acknowledged, since it may have to be sent
        // again. Nothing in this loop reads the line, so waiting here would not bring the
        // acknowledgement.
        if (Framed() && slot->FrameNumber() >= 0 && !slot->Acknowledged())
            return false;
        if (result != kOk)
            m_LastError = result;
        // A part left this side's buffers: with the line full, only because the peer took bytes.
        else if (bytes != 0) {
            m_LineTookTick = Now();
            m_pRedir->m_pShare->NoteMoved();
        }
        // The next slot becomes the oldest and gets a full period of its own.
        if (m_Outstanding > 1)
            SetDeadline(SendDeadlineMs());
        slot->Recycle(true);
        --m_Outstanding;
        m_CurIndex = int((DWORD(m_CurIndex) + 1) % SlotCount());
    }
    return true;
}

void CRedirJob::EndCurrent(DWORD code)
{
    if (m_pCurReq) {
        // Out of the connection's view before it goes.
        m_pRedir->SetSending(nullptr, false);
        CRPCRequest::EndRequest(m_pCurReq.release(), code);
    }
    // Zero means that no reply is being sent, so an abort or cancel from the peer matches nothing
    // here.
    m_ReplyId = 0;
}

void CRedirJob::BreakLine(DWORD code)
{
    // The current packet is gone when this returns, so callers must leave their step. m_LineBroken
    // stays false until TakeLineBreak sees the mark on the port.
    EndCurrent(code);
    // The next read takes the line down (not here: a caller may hold the job's lock).
    m_pPort->PretendLineBroken(code);
}

bool CRedirJob::TakeLineBreak()
{
    DWORD code = 0;
    // m_LineBroken latches the break, so the connection is told once per run and later calls just
    // return true.
    if (m_LineBroken || !m_pPort->LineBroken(code))
        return m_LineBroken;
    // Every request on the line ends with it at once, the one being sent too.
    EndCurrent(code);
    m_pRedir->NotifyLineBroken(code);
    m_LineBroken = true;
    return true;
}

bool CRedirJob::Retransmit()
{
    // True means that sending may go on. False means that the line was broken or a frame was just
    // resent, and the caller must stop its pass.
    if (m_Outstanding == 0)
        return true;
    CRedirOverlapped* oldest = Oldest();
    DWORD bytes = 0;
    const bool written = oldest->GetResult(bytes, 0) != kIoPending;
    if (!DeadlineExpired() && !(written && oldest->MarkedForResend()))
        return true;
    // The oldest write has not even completed, so its buffer cannot be sent again. Past the
    // deadline this counts as not delivered, unless the frame was already marked for a resend.
    if (!written) {
        if (DeadlineExpired() && !oldest->MarkedForResend()) {
            BreakLine(kRedirFrameNotDelivered);
            return false;
        }
        return true;
    }
    // A stream has no frames to repeat, and bare acknowledgements are not repeated either.
    if (!Framed() || oldest->FrameNumber() < 0 || oldest->Acknowledged())
        return true;
    if (oldest->RetriesLeft() <= 0) {
        BreakLine(kRedirFrameNotDelivered);
        return false;
    }
    DWORD sent = 0;
    const DWORD result = oldest->ReSend(sent, m_PortAddr, m_LastInOrder);
    if (result != kIoPending) {
        BreakLine(result == kOk ? kInternalError : result);
        return false;
    }
    SetDeadline(SendDeadlineMs());
    // The frames behind the oldest are only marked: with three outstanding, one is resent now and
    // the other two each follow when they become the oldest, unless acknowledged before.
    for (int k = 1; k < m_Outstanding; ++k) {
        CRedirOverlapped* slot = m_pRRing->RSlot(m_CurIndex + k);
        if (slot->FrameNumber() >= 0 && !slot->Acknowledged())
            slot->MarkForResend();
    }
    // Acknowledgements are seen only by reading, so the job reads before it sends more.
    SetState(ReceivingReply);
    return false;
}

void CRedirJob::SendControl(BYTE type, WORD id)
{
    std::unique_ptr<CRPCPacket> part = ControlPart(type, id);
    if (!part) {
        TerminateJob(kOutOfMemory);
        return;
    }
    const DWORD result = SendPart(std::move(part));
    if (result != kOk)
        BreakLine(result);
}

void CRedirJob::SendNextPart()
{
    CStackCS lock(m_JobCS);
    // A cancel takes effect here, between two parts, and the remaining parts are not sent. The
    // handle must match the record of the packet in hand, so a cancel for another request leaves
    // this one alone.
    const JobHndlTp drop = m_pRedir->TakeDropRequest();
    CommResTp* record = m_pCurReq->Record();
    if (!drop.IsEmpty() && record && record->JobHndl() == drop) {
        CRPCRequest::EndRequest(m_pCurReq.release(), kJobCancelled);
        m_pRedir->SetSending(nullptr, false);
        return;
    }
    // The peer no longer wants the reply being sent. The rest is dropped and a short packet with
    // its id goes out instead, in the slot the caller found free.
    if (m_ReplyId != 0 && m_PeerAbortId == m_ReplyId) {
        const WORD id = m_ReplyId;
        m_PeerAbortId = 0;
        CRPCRequest::EndRequest(m_pCurReq.release(), kJobCancelled);
        m_ReplyId = 0;
        SendControl(kRPCReplyAborted, id);
        return;
    }
    std::unique_ptr<CRPCPacket> part;
    bool last = false;
    DWORD result = m_pCurReq->GetPart(m_PartsSent, m_PartSize, part, last);
    if (result != kOk) {
        TerminateJob(result);
        return;
    }
    // Progress is in thousandths. For 10000 bytes in parts of 4096, the second part reports 8192 *
    // 1000 / 10000 = 819, and the third is capped at the size and reports 1000. The minimum of 1
    // avoids dividing by zero for an empty packet.
    const uint64_t size = std::max<uint64_t>(m_pCurReq->GetSize(), 1);
    const uint64_t done = std::min<uint64_t>(uint64_t(m_PartsSent + 1) * m_PartSize, size);
    m_pCurReq->PostProgress(DWORD(done * 1000 / size), 0);
    result = SendPart(std::move(part));
    if (result != kOk) {
        BreakLine(result);
        return;
    }
    ++m_PartsSent;
    m_LastPartSent = last;
    // Tells the connection that the last part is out but the request is not among the awaited ones
    // yet; a cancel can no longer drop it here.
    if (last)
        m_pRedir->SetSending(m_pCurReq.get(), true);
}

void CRedirJob::HandOverCurrent()
{
    // A packet with a record goes to the connection, which takes ownership and waits for its
    // reply. One without a record is simply deleted.
    if (m_pCurReq->Record())
        m_pRedir->NotifyRequestForwarded(std::move(m_pCurReq), m_RcvReplyId, m_RcvStart);
    m_pCurReq.reset();
    m_ReplyId = 0;
    m_pRedir->SetSending(nullptr, false);
}

void CRedirJob::FinishCurrent()
{
    // On a framed line a slot is freed only after its acknowledgement, so an empty ring also shows
    // that the peer received every part.
    if (!m_pCurReq || !m_LastPartSent || m_Outstanding != 0)
        return;
    HandOverCurrent();
    // A waiting packet would carry the acknowledgement in its first frame, so a bare one is sent
    // only when none waits.
    if (!m_pRedir->NewRPCRequestAvailable())
        SendAck();
}

void CRedirJob::Do_SendingRequest()
{
    if (StopAsked())
        return;
    // Nothing is sent on a broken line; the receiving state holds the idle wait.
    if (m_LineBroken) {
        SetState(ReceivingReply);
        return;
    }
    // Only one abort is held at a time, so the next is not taken before this one is out. It goes
    // ahead of the parts of the current packet.
    if (m_AbortRequest == 0)
        m_AbortRequest = m_pRedir->TakeAbortReply();
    if (m_AbortRequest != 0 && SlotFree()) {
        SendControl(kRPCAbortReply, m_AbortRequest);
        m_AbortRequest = 0;
    }
    if (!m_pCurReq) {
        m_pCurReq = m_pRedir->GetRPCRequestToForward();
        if (!m_pCurReq) {
            CollectSends(0);
            SendAck();
            SetState(ReceivingReply);
            return;
        }
        // Numbers run from 1 to 127 and skip 0: after 126 comes 127, and 127 % 127 + 1 gives 1
        // again.
        m_PacketNumber = BYTE(m_PacketNumber % 127 + 1);
        if (CRPCPacket* packet = m_pCurReq->GetPacket()) {
            packet->SetPacketNumber(m_PacketNumber);
            m_ReplyId = packet->GetType() == kRPCReply ? packet->GetRequestID() : 0;
        }
        m_PartsSent = 0;
        m_LastPartSent = false;
        m_pCurReq->PostProgress(0, 0);
        m_pRedir->SetSending(m_pCurReq.get(), false);
    }
    CollectSends(0);
    // Every slot is in flight and no resend is due, so only reading or waiting can free one.
    if (!SlotFree() && !DeadlineExpired() && !Oldest()->MarkedForResend()) {
        SetState(ReceivingReply);
        return;
    }
    if (!Retransmit())
        return;
    if (m_pCurReq && !m_LastPartSent && SlotFree())
        SendNextPart();
    CollectSends(0);
    FinishCurrent();
    // Parts remain, or the next packet waits: a wake-up for it may have
    // been taken already while this one was finishing.
    const bool more = m_pCurReq ? !m_LastPartSent : m_pRedir->NewRPCRequestAvailable();
    // The job stays in the sending state only while something could go out at once; otherwise it
    // would loop without waiting.
    if (!(more && SlotFree()))
        SetState(ReceivingReply);
}

// A limited peer ------------------------------------------------------------------

DWORD CRedirJob::StallLeftMs()
{
    // INFINITE means no bound applies, 0 that the peer has stalled. ReadLine also uses the value
    // to limit its wait, so that a stall is noticed on time.
    if (!m_pRedir->PeerLimited())
        return INFINITE;
    // A stall is judged in tens of seconds, and a look at the line costs
    // system calls: one look serves a busy line's cycles for a while.
    if (m_LineLookTick == 0 || Elapsed(m_LineLookTick) >= kLineLookMs) {
        LookAtLine();
        // Zero stands for no look yet, so a tick of 0 is stored as 1.
        m_LineLookTick = std::max<DWORD>(Now(), 1);
    }
    if (m_OwedSince == 0)
        return INFINITE;
    const DWORD quiet = LineQuietMs();
    const DWORD allowed = redir::RedirWaits().replyStallMs;
    return quiet >= allowed ? 0 : allowed - quiet;
}

void CRedirJob::LookAtLine()
{
    // The peer owes progress when a write is still pending or when the system still holds bytes it
    // has not taken.
    CRedirOverlapped* oldest = m_Outstanding > 0 ? Oldest() : nullptr;
    DWORD bytes = 0;
    const bool writing = oldest && oldest->GetResult(bytes, 0) == kIoPending;
    DWORD unsent = 0;
    const bool owed = m_pPort->UnsentOnLine(unsent) && unsent != 0;
    // A peer that holds little here, in this side's buffers and the line's,
    // is never closed for being slow.
    const bool overSoft = m_pRedir->m_pShare->HeldBytes() + unsent > redir::PeerShare::kSoftBytes;
    if (!overSoft || (!writing && !owed)) {
        // The stall clock stops here, and a later debt starts it afresh.
        m_OwedSince = 0;
        return;
    }
    if (m_OwedSince == 0)
        m_OwedSince = std::max<DWORD>(Now(), 1);
    NoteLineProgress(unsent);
}

DWORD CRedirJob::LineQuietMs() const
{
    // The smaller time counts. A line idle for an hour whose debt began 200 ms ago has been quiet
    // for 200 ms; one owing for 8000 ms that took bytes 3000 ms ago, for 3000 ms.
    return m_OwedSince == 0 ? 0 : std::min(Elapsed(m_OwedSince), Elapsed(m_LineTookTick));
}

void CRedirJob::NoteLineProgress(DWORD unsent)
{
    // Where the port can count acknowledged bytes, any change is progress. Otherwise a falling
    // unsent count is: 9000 to 7000 counts, 7000 to 9000 does not.
    uint64_t acked = 0;
    if (m_pPort->AckedOnLine(acked)) {
        if (acked != m_AckedOnLine)
            m_LineTookTick = Now();
        m_AckedOnLine = acked;
    } else if (unsent < m_UnsentOnLine) {
        // It grows only with writes, which count on their own.
        m_LineTookTick = Now();
    }
    m_UnsentOnLine = unsent;
}

bool CRedirJob::PeerStalled(DWORD stallLeftMs)
{
    if (stallLeftMs != 0)
        return false;
    zebutil::LogErr("CRedirJob - the peer took no byte of its replies for %u ms: connection closed.",
                    unsigned(redir::RedirWaits().replyStallMs));
    CloseOnPeer();
    return true;
}

void CRedirJob::CloseOnPeer()
{
    // Else the system would go on offering the peer what it does not take.
    m_pPort->ResetLineOnClose();
    BreakLine(kRedirFrameNotDelivered);
}

bool CRedirJob::RefusedAtStart()
{
    if (!m_pRedir->PeerLimited())
        return false;
    // A request may be refused outright and otherwise gets the charge of its target's share; a
    // reply gets that of its caller. The charge starts empty, so the first part is then tested
    // like any later one. True means the assembly was emptied.
    const BYTE type = m_pAssembly->GetType();
    bool refused = false;
    if (type == kRPCRequest)
        m_pAssembly->SetCharge(m_pRedir->AdmitRequest(*m_pAssembly, LineQuietMs() >= kNotTakingMs, refused));
    else if (type == kRPCReply)
        m_pAssembly->SetCharge(m_pRedir->AdmitReply(m_pAssembly->GetRequestID()));
    if (!refused)
        return RefusedAsItGrows();
    RefuseAssembly();
    return true;
}

bool CRedirJob::RefusedAsItGrows()
{
    // Without a charge nothing is bounded here and the packet is let through.
    redir::ShareCharge* charge = m_pAssembly->Charge();
    // What the assembly's block really takes, not what its packet announces.
    if (!charge || charge->GrowTo(m_pAssembly->BlockBytes() + redir::PeerShare::kPacketCost))
        return false;
    RefuseAssembly();
    return true;
}

void CRedirJob::RefuseAssembly()
{
    // Type, id, number and sizes are read from the assembly, so all of that must happen before it
    // is emptied at the end.
    const BYTE type = m_pAssembly->GetType();
    m_pRedir->RefuseIncoming(*m_pAssembly);
    m_pRedir->NotePacketDone();
    // The peer sending a refused reply is asked to stop it.
    if (type == kRPCReply && m_AbortRequest == 0)
        m_AbortRequest = m_pAssembly->GetRequestID();
    if (type == kRPCReply && m_RcvReplyId == m_pAssembly->GetRequestID()) {
        m_RcvReplyId = 0;
        m_pRedir->SetReceiving(0);
    }
    RPCPacketTp head;
    m_pAssembly->GetHeader(head);
    m_DropNumber = head.number;
    // The rest of the packet still arrives and must be skipped: 100000 bytes expected with 30000
    // assembled leaves 70000. When the packet was already whole, nothing is left and dropping
    // stays off.
    m_DropLeft = m_pAssembly->GetExpectedSize() - m_pAssembly->GetSize();
    m_Dropping = m_DropLeft != 0;
    m_pAssembly->SetSize(0);
    m_pAssembly->SetCharge(nullptr);
}

void CRedirJob::GiveWayIfAsked()
{
    if (!m_pRedir->PeerLimited())
        return;
    // The hard bound is checked first: it closes the line, which makes refusing a single packet
    // pointless.
    if (m_pRedir->m_OverHard) {
        zebutil::LogErr("CRedirJob - more than %u bytes held for the peer: connection closed.",
                        unsigned(redir::PeerShare::kHardBytes));
        CloseOnPeer();
        return;
    }
    if (!m_pRedir->m_pShare->TakeEvicted())
        return;
    // Past the total, the packet this peer assembles goes first; a peer that
    // assembles none holds its bytes in what waits for it or for its
    // answers, which only its going gives back.
    if (m_pAssembly->GetSize() != 0 && m_pAssembly->Charged()) {
        RefuseAssembly();
        return;
    }
    zebutil::LogErr("CRedirJob - the server holds more than %u bytes for all peers, most of them for this one: "
                    "connection closed.",
                    unsigned(redir::PeerShare::kTotalBytes));
    CloseOnPeer();
}

bool CRedirJob::DroppedPart(const CRPCPacket& part)
{
    if (!m_Dropping)
        return false;
    RPCPacketTp head;
    part.GetHeader(head);
    // Another packet begins: the refused one is over.
    if (head.firstPart || head.number != m_DropNumber || head.length > m_DropLeft) {
        m_Dropping = false;
        return false;
    }
    // With 70000 bytes left, a part of 4096 leaves 65904; at zero the next part is assembled
    // again.
    m_DropLeft -= head.length;
    m_Dropping = m_DropLeft != 0;
    return true;
}

void CRedirJob::NoteWhatCame()
{
    if (!m_pRedir->PeerLimited())
        return;
    if (m_BytesCame) {
        // Runs after the parts were taken, so bytes in any of the three buffers belong to
        // something unfinished.
        const bool inside = m_PartBuffer.GetSize() != 0 || m_FrameBuffer.GetSize() != 0 ||
                            (m_pAssembly && m_pAssembly->GetSize() != 0);
        m_pRedir->NoteBytesRead(inside);
    }
    m_BytesCame = false;
}

// Receiving -----------------------------------------------------------------------

void CRedirJob::ReadLine()
{
    // Looked at once a cycle: it asks the system about the line.
    GiveWayIfAsked();
    const DWORD stallLeftMs = StallLeftMs();
    // Each of these ends the cycle: a broken line, a peer closed for stalling, or an input that
    // ended, which does its own waiting.
    if (TakeLineBreak() || PeerStalled(stallLeftMs) || InputEndedServed())
        return;
    for (int read = 0; read < kReadsPerCycle; ++read) {
        bool dataReady = false;
        if (read == 0) {
            // Only the first read waits, and no longer than until the nearest check falls due:
            // request timeouts, the general port wait, the stall bound or, for a data frame, its
            // resend deadline.
            DWORD wait = std::min({m_pRedir->GetTOPeriod(), DWORD(redir::RedirWaits().portWaitMs), stallLeftMs});
            CRedirOverlapped* slot = m_Outstanding > 0 ? Oldest() : nullptr;
            if (slot && Framed() && slot->FrameNumber() >= 0)
                wait = std::min(wait, RemainingTime());
            // A completed write keeps its event set: waiting for it again would spin.
            DWORD bytes = 0;
            if (slot && slot->GetResult(bytes, 0) != kIoPending)
                slot = nullptr;
            m_pPort->WaitForPortEv(wait, slot, &dataReady);
        }
        // A socket's wait tells whether bytes came: woken for something
        // else, a read would find nothing.
        const bool nothingCame = read == 0 && !Framed() && !dataReady;
        DWORD got = 0;
        const DWORD result = nothingCame ? kOk : m_pPort->Rcv(m_ReadBuffer.data(), kReadSize, got, m_PortAddr);
        if (TakeLineBreak())
            return;
        if (StopAsked())
            return;
        m_pRedir->MonitorTimeouts(m_RcvReplyId, m_RcvStart);
        m_pRedir->CheckForwardedDevJobs();
        CGlbMem& target = Framed() ? m_FrameBuffer : m_PartBuffer;
        if (got != 0 && !target.AddTail(m_ReadBuffer.data(), got)) {
            TerminateJob(kOutOfMemory);
            return;
        }
        m_BytesCame = m_BytesCame || got != 0;
        // After a line error the partly collected frame cannot be trusted, so it is discarded; the
        // sender repeats what is not acknowledged.
        if (result == kSerialLineError)
            m_FrameBuffer.SetSize(0);
        else if (result != kOk)
            m_LastError = result;
        if (got == 0)
            return;
        if (Framed() ? m_pFraming->KickCheckBuffer(m_FrameBuffer.GetPtr(), m_FrameBuffer.GetSize(), 0)
                     : m_PartBuffer.GetSize() >= RPCPacketTp::kSize)
            return;
    }
}

void CRedirJob::TakeFrames()
{
    while (m_FrameBuffer.GetSize() != 0) {
        const DWORD before = m_FrameBuffer.GetSize();
        bool complete = false;
        uint64_t head = 0;
        std::unique_ptr<CGlbMem> payload;
        const DWORD result = m_pFraming->ExtractPacket(m_FrameBuffer, complete, head, payload);
        if (result == kOutOfMemory) {
            TerminateJob(kOutOfMemory);
            return;
        }
        if (result != kOk)
            m_LastError = result;
        if (complete) {
            // The low bit says whether an acknowledgement is present, and the number is in the
            // three bits above: 7 acknowledges frame 3.
            const BYTE ack = HeadByte(head, 5);
            if (ack & 1)
                ProcessAck((ack >> 1) & 7);
            if ((HeadByte(head, 3) & kKindMask) == 0 && payload) {
                ReceiveInOrder(head, std::move(payload));
                // Set for duplicates as well: a repeated frame may mean that the earlier
                // acknowledgement was lost, and the peer would go on repeating it.
                m_AckDue = true;
            }
        } else if (m_FrameBuffer.GetSize() == before) {
            // The loop continues as long as bytes were consumed, even without a complete frame.
            return;  // a frame still incomplete
        }
    }
}

void CRedirJob::ProcessAck(int sequence)
{
    bool marked = false;
    // An acknowledgement covers its frame and everything sent before it, so the search goes from
    // newest to oldest. With 2, 3 and 4 outstanding, number 3 leaves 4 open and settles 3 and 2.
    // It stops at the first settled slot, as the older ones are settled too.
    for (int k = m_Outstanding - 1; k >= 0; --k) {
        CRedirOverlapped* slot = m_pRRing->RSlot(m_CurIndex + k);
        if (slot->Acknowledged())
            break;
        if (!marked && slot->FrameNumber() != sequence)
            continue;
        if (slot->FrameNumber() >= 0 || marked) {
            slot->SetAcknowledged();
            marked = true;
        }
    }
    if (marked)
        CollectSends(0);
}

void CRedirJob::ReceiveInOrder(uint64_t head, std::unique_ptr<CGlbMem> payload)
{
    const BYTE send = HeadByte(head, 4);
    const int number = (send >> 1) & 7;
    if (!(send & 1) || number >= kSeqCount)
        return;
    if (m_LastInOrder < 0) {
        // After a restart of either side: resume only at a packet's first part.
        if (!(HeadByte(head, 3) & kFirstPartLink))
            return;
        // The first frame accepted sets the starting point of the sequence, whatever its number.
        m_LastInOrder = number;
        if (!m_PartBuffer.AddTail(payload.get()))
            TerminateJob(kOutOfMemory);
        return;
    }
    bool inWindow = false;
    // Numbers wrap, so the window is tested modulo kSeqCount: were that 7 and kWindow 3, the
    // numbers 6, 0 and 1 would be accepted after 5.
    for (int k = 1; k <= kWindow; ++k)
        inWindow = inWindow || number == (m_LastInOrder + k) % kSeqCount;
    if (!inWindow || m_RcvSlots[number])
        return;  // a duplicate, or out of the window
    m_RcvSlots[number] = std::move(payload);
    // Passes on the unbroken run only. If 4 came before 3, it waits in its slot, and the arrival
    // of 3 releases both in order.
    for (int next = (m_LastInOrder + 1) % kSeqCount; m_RcvSlots[next]; next = (next + 1) % kSeqCount) {
        if (!m_PartBuffer.AddTail(m_RcvSlots[next].get())) {
            TerminateJob(kOutOfMemory);
            return;
        }
        m_RcvSlots[next].reset();
        m_LastInOrder = next;
    }
}

void CRedirJob::TakeParts()
{
    // The buffer is cut once: cutting off each small part would move the
    // rest of a large read every time.
    DWORD taken = 0;
    TakePartsFrom(taken);
    // When the buffer was emptied over a bad length, taken was set back to 0, so nothing more is
    // cut.
    m_PartBuffer.DeleteHead(taken);
}

void CRedirJob::TakePartsFrom(DWORD& taken)
{
    while (m_PartBuffer.GetSize() - taken >= RPCPacketTp::kSize) {
        const BYTE* bytes = m_PartBuffer.GetPtr() + taken;
        const DWORD length = PartLength(bytes);
        // Checked before waiting for the body, since a wrong length could hold up the stream for
        // bytes that never come. A framed line can go on with later frames, while a stream has no
        // point to resume at.
        if (length > CRPCPacket::kMaxPartSlice) {
            // No part is that long: the stream cannot be followed any more.
            zebutil::LogMsgLn(1, "CRPCPacket::AddPacket - Invalid Packet to Add!");
            m_PartBuffer.SetSize(0);
            taken = 0;
            m_pAssembly->SetSize(0);
            if (!Framed())
                BreakLine(kInvalidTelegram);
            return;
        }
        const DWORD partSize = length + RPCPacketTp::kSize;
        if (m_PartBuffer.GetSize() - taken < partSize)
            return;
        CRPCPacket part;
        if (!part.AddTail(bytes, partSize)) {
            TerminateJob(kOutOfMemory);
            return;
        }
        // Counted before the part is examined, so every way on from here leaves it consumed.
        taken += partSize;
        // An abort stands outside the assembly, because it can arrive between the parts of another
        // packet. It only leaves a note for SendNextPart, and only when it names the reply being
        // sent.
        if (part.GetType() == kRPCAbortReply) {
            if (length >= 2 && part.Read16(RPCPacketTp::kSize) == m_ReplyId && m_ReplyId != 0)
                m_PeerAbortId = m_ReplyId;
            continue;
        }
        if (DroppedPart(part))
            continue;
        bool complete = false;
        bool starting = false;
        const DWORD result = m_pAssembly->AddPacket(part, complete, starting);
        // A packet that restarts an unfinished one gives its charge back.
        if (starting)
            m_pAssembly->SetCharge(nullptr);
        if (result == kOutOfMemory) {
            TerminateJob(kOutOfMemory);
            return;
        }
        if (result != kOk) {
            if (!Framed()) {
                BreakLine(kInvalidTelegram);
                return;
            }
            continue;
        }
        if (starting ? RefusedAtStart() : RefusedAsItGrows())
            continue;
        if (m_pAssembly->GetType() == kRPCReply && (starting || m_RcvReplyId == 0)) {
            m_RcvReplyId = m_pAssembly->GetRequestID();
            m_RcvStart = Now();
            m_pRedir->SetReceiving(m_RcvReplyId);
        }
        if (!complete) {
            m_pRedir->SearchReqAndSendPercentMsgReply(*m_pAssembly);
            continue;
        }
        // The whole packet leaves the assembly before it is dispatched, and an empty one takes its
        // place for the next part.
        std::unique_ptr<CRPCPacket> packet = std::move(m_pAssembly);
        m_pAssembly.reset(new (std::nothrow) CRPCPacket);
        m_pRedir->NotePacketDone();
        m_RcvReplyId = 0;
        m_pRedir->SetReceiving(0);
        if (!m_pAssembly) {
            TerminateJob(kOutOfMemory);
            return;
        }
        Dispatch(std::move(packet));
    }
}

void CRedirJob::Dispatch(std::unique_ptr<CRPCPacket> packet)
{
    const BYTE type = packet->GetType();
    // The answer can overtake the acknowledgement of the request's last
    // frame: the request awaits its reply from now on.
    if ((type == kRPCReply || type == kRPCReplyAborted) && m_pCurReq && m_LastPartSent) {
        // A reply has its id in the packet itself; an aborted one carries it in the body behind
        // the head, which takes at least 8 bytes. The handover must precede the dispatch, so that
        // the connection already awaits the request when its answer is processed.
        const WORD id = type == kRPCReply ? packet->GetRequestID()
                        : packet->GetSize() >= 8 ? packet->Read16(RPCPacketTp::kSize) : 0;
        if (id == m_pCurReq->GetRequestID())
            HandOverCurrent();
    }
    switch (type) {
    case kRPCRequest:
        m_pRedir->ProcessRcvdRequest(std::move(packet));
        break;
    case kRPCShare:
        m_pRedir->RegisterSharedDevice(*packet);
        break;
    case kRPCRevokeShare:
        m_pRedir->UnregisterSharedDevice(*packet);
        break;
    case kRPCCancelRequest:
        // A cancel for the reply now being sent is ignored, as that request is already answered.
        if (!(m_ReplyId != 0 && packet->GetSize() >= 8 && packet->Read16(RPCPacketTp::kSize) == m_ReplyId))
            m_pRedir->ProcessCancelRequest(*packet);
        break;
    case kRPCReply:
        m_pRedir->ProcessRcvdReply(std::move(packet));
        break;
    case kRPCReplyAborted:
        if (packet->GetSize() >= 8)
            m_pRedir->NotifyRequestCancelled(packet->Read16(RPCPacketTp::kSize), kJobCancelled);
        break;
    default:
        break;  // notifications are for receivers outside this library
    }
}

bool CRedirJob::SlotsBlocked() const
{
    if (SlotFree() || m_AbortRequest != 0)
        return false;
    CRedirOverlapped* oldest = Oldest();
    DWORD bytes = 0;
    // With a full ring the job normally stays reading, but an overdue frame needs the sending
    // state, the only one that calls Retransmit.
    const bool resendDue = Framed() && oldest->FrameNumber() >= 0 && !oldest->Acknowledged() &&
                           oldest->GetResult(bytes, 0) != kIoPending && DeadlineExpired();
    return !resendDue;
}

void CRedirJob::Do_ReceivingReply()
{
    if (StopAsked())
        return;
    // The job does not end itself on a broken line. It waits here in bounded steps until a stop is
    // asked for.
    if (m_LineBroken) {
        CollectSends(0);
        m_pPort->WaitForPortEv(redir::RedirWaits().portWaitMs, nullptr, nullptr);
        return;
    }
    ReadLine();
    // Reading can end the job or break the line, and the buffers are then left unparsed.
    if (m_LineBroken || GetState() != ReceivingReply)
        return;
    if (Framed())
        TakeFrames();
    TakeParts();
    NoteWhatCame();
    SendAck();
    if (GetState() != ReceivingReply || m_LineBroken)
        return;
    // Writes that completed meanwhile free their slots: on a stream no
    // acknowledgement comes that would collect them.
    CollectSends(0);
    if (!SlotsBlocked())
        SetState(SendingRequest);
}

// Ending ----------------------------------------------------------------------

void CRedirJob::Do_Cancelling()
{
    TerminateJob(kJobCancelled);
}

void CRedirJob::Do_Finishing()
{
    DWORD code = 0;
    const bool broken = m_pPort->LineBroken(code);
    if (m_pCurReq) {
        // The packet in hand ends with the line's own code when the line broke, otherwise with the
        // code for an ended transfer.
        CRPCRequest::EndRequest(m_pCurReq.release(), broken ? code : kRedirTransferEnded);
        m_pRedir->SetSending(nullptr, false);
    }
    if (broken) {
        // Pending writes are cancelled before their slots are recycled, as they still use the
        // slots' buffers.
        m_pPort->CancelIO();
        m_pRRing->RecycleAll(true);
        m_Outstanding = 0;
    } else if (!CollectSends(redir::RedirWaits().finishMs)) {
        zebutil::LogMsgLn(1, "CRedirJob::Do_Cancelling - failed to complete overlapped Send()");
        // Sends that did not finish in time may have left part of a packet on the line, so the
        // port is marked broken before the slots are taken back.
        m_pPort->PretendLineBroken(kRedirFrameNotDelivered);
        m_pRRing->RecycleAll(true);
        m_Outstanding = 0;
    }
    m_pRedir->SetReceiving(0);
    SetState(Finished);
}
