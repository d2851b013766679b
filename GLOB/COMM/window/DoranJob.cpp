#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/AsciiHex.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/window/DoranConnection.h"
#include "COMM/window/SlWOverlapped.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace comm;

namespace {

constexpr DWORD kHeadBytes = 8;  // the request's binary head, sent as 16 characters
constexpr int kPduRetries = 2;
constexpr BYTE kAckKind = 0;
constexpr BYTE kDataKind = 1;
constexpr DWORD kReadBufferSize = 32768;
constexpr DWORD kAckSlotWaitMs = 1000;
constexpr DWORD kFinishWaitMs = 1000;
constexpr DWORD kLostBytes = 0x30001;  // a serial read's overrun
constexpr WORD kProgressFull = 1000;
constexpr WORD kSegmentCount = 0x8000;

std::mutex g_idLock;
bool g_idSeeded = false;
WORD g_idCounter = 0;

}  // namespace

WORD CDoranJob::NextJobId()
{
    std::lock_guard guard(g_idLock);
    if (!g_idSeeded) {
        const DWORD tick = Now();
        g_idCounter = WORD(((tick >> 16) ^ tick) & 0x7FFF);
        g_idSeeded = true;
    }
    do
        g_idCounter = WORD((g_idCounter + 1) & 0x7FFF);
    while (g_idCounter == 0);
    return g_idCounter;
}

CDoranJob::CDoranJob(bool jobFlag) : CSlWJob(jobFlag) { m_KeepSentAtEnd = true; }

CDoranJob::~CDoranJob() = default;

DWORD CDoranJob::SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                            WndMsgTp* progress, int deviceAddress, int portAddress)
{
    // The job id goes into the head: a request without one has nowhere to carry it.
    if ((fileName && *fileName) || !data || length < kHeadBytes)
        return kInvalidArgument;
    const DWORD code = CJob::SetRequest(data, length, fileName, res, timeout, progress, deviceAddress, portAddress);
    if (code != kOk)
        return code;
    m_JobId = NextJobId();
    BYTE head[kHeadBytes];
    std::memcpy(head, m_Request.GetPtr(), kHeadBytes);
    head[2] = BYTE(m_JobId);
    head[3] = BYTE(m_JobId >> 8);
    BYTE chars[2 * kHeadBytes];
    hex::WriteBytes(head, kHeadBytes, chars);
    m_Request.DeleteHead(kHeadBytes);
    if (!m_Request.InsertHead(sizeof chars, chars))
        return kOutOfMemory;
    if (m_pCallerValue && *m_pCallerValue != 0)
        m_DataPduType = CDoranProtocol::kDeviceTgReq;
    return kOk;
}

DWORD CDoranJob::CancelIt()
{
    CStackCS lock(m_JobCS);
    const int state = m_State;
    const DWORD code = CJob::CancelIt();
    if (code == kOk)
        m_ResumeState = state;
    return code;
}

DWORD CDoranJob::PduDeadline() const { return m_pPort->MaxIdleTime() + ProtocolWaits().pduDeadlineMs; }

void CDoranJob::Do_Starting()
{
    if (m_CancelFlag) {
        TerminateJob(kJobCancelled);
        return;
    }
    auto* conn = dynamic_cast<CSlWConnection*>(m_pConn);
    m_pDoranProtocol = dynamic_cast<CDoranProtocol*>(m_pProtocol);
    m_pRing = conn ? conn->Ring() : nullptr;
    if (!m_pDoranProtocol || !m_pRing || m_pRing->Count() == 0) {
        TerminateJob(kInternalError);
        return;
    }
    if (!m_pPort->IsOpen()) {
        TerminateJob(kPortNotOpen);
        return;
    }
    if (EndOnBrokenLine())
        return;
    m_ReadBuf.reset(new (std::nothrow) BYTE[kReadBufferSize]);
    if (!m_ReadBuf) {
        TerminateJob(kOutOfMemory);
        return;
    }
    m_pPort->Flush(true, true, m_PortAddr);
    const DWORD size = m_Request.GetSize();
    const DWORD segment = m_pDoranProtocol->SegmentSize();
    m_NrOfRequestPDUs = int(size / segment) + ((size % segment) != 0 || size / segment == 0 ? 1 : 0);
    m_Outstanding = 0;
    m_CurIndex = 0;
    m_pCurSlot = nullptr;
    SetState(SendingRequest);
}

bool CDoranJob::SendNextSegment()
{
    if (m_Outstanding == 0) {
        m_CurIndex = 0;
        m_pCurSlot = m_pRing->Slot(0);
        SetDeadline(PduDeadline());
    }
    CGlbMem* pdu = nullptr;
    bool last = false;
    DWORD code = m_pDoranProtocol->CreateRequestPDU(m_DataPduType, m_JobId, 0, m_Request, m_NextSegment, pdu, last);
    if (code != kOk) {
        TerminateJob(code);
        return false;
    }
    DWORD sent = 0;
    code = m_pRing->Slot(m_CurIndex + m_Outstanding)->Send(short(m_NextSegment), pdu, sent, m_PortAddr, kPduRetries,
                                                         kDataKind);
    if (code != kIoPending) {
        TerminateJob(code == kOk ? kInternalError : code);
        return false;
    }
    ++m_Outstanding;
    ++m_NextSegment;
    m_AllSent = last;
    return true;
}

bool CDoranJob::WaitForOldestWrite()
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
        const bool lineBroken = code == kIoPending && m_pPort->LineBroken(broken);
        if (m_CancelFlag || lineBroken || (code == kIoPending && DeadlineExpired())) {
            if (m_pPort->CancelIO() == 0)
                m_pPort->Flush(true, true, m_PortAddr);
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
        zebutil::LogMsgLn("CDoranJob::Do_SendingRequest - fatal overlapped error in the I/O subsystem!");
        TerminateJob(kInternalError);
        return false;
    }
    return true;
}

void CDoranJob::ReleaseOldest()
{
    m_pRing->Slot(m_CurIndex)->Recycle(true);
    --m_Outstanding;
    m_CurIndex = int((DWORD(m_CurIndex) + 1) % m_pRing->Count());
    m_pCurSlot = m_Outstanding > 0 ? m_pRing->Slot(m_CurIndex) : nullptr;
}

bool CDoranJob::OldestAcknowledged() const
{
    const CSlWOverlapped* oldest = m_pRing->Slot(m_CurIndex);
    return m_Outstanding > 0 && (oldest->m_Flag1 || oldest->Kind() == kAckKind);
}

void CDoranJob::ReleaseAcknowledged()
{
    bool released = false;
    while (m_Outstanding > 0) {
        CSlWOverlapped* oldest = m_pRing->Slot(m_CurIndex);
        DWORD bytes = 0;
        if (oldest->GetResult(bytes, 0) == kIoPending)
            break;
        // Over a reliable line every written PDU counts as acknowledged; ACKs need none.
        if (!m_pDoranProtocol->Reliable() && !oldest->m_Flag1 && oldest->Kind() != kAckKind)
            break;
        if (oldest->Kind() == kDataKind) {
            m_LastAcked = WORD(oldest->Number());
            released = true;
        }
        ReleaseOldest();
    }
    if (released) {
        m_SendProgress = WORD(DWORD(m_LastAcked) * kProgressFull / DWORD(m_NrOfRequestPDUs));
        NotifyProgress();
    }
}

bool CDoranJob::ResendUnacknowledged()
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
    return true;
}

void CDoranJob::Do_SendingRequest()
{
    if (m_CancelFlag)
        return;
    if (!m_pPort->IsOpen()) {
        TerminateJob(kPortNotOpen);
        return;
    }
    if (EndOnBrokenLine())
        return;
    const bool reliable = m_pDoranProtocol->Reliable();
    for (;;) {
        while (!m_AllSent && DWORD(m_Outstanding) < m_pRing->Count()) {
            if (!SendNextSegment())
                return;
        }
        if (!WaitForOldestWrite())
            return;
        SetDeadline(PduDeadline());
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
        if (reliable && !m_AllSent)
            continue;
        if (DeadlineExpired() && !ResendUnacknowledged())
            return;
    }
}

void CDoranJob::ReceivePDUs()
{
    // A PDU kept from the sending phase is handled before anything is read.
    if (!m_PduKept)
        ReadPDUs();
    m_PduKept = false;
    if (GetState() >= Cancelling || m_CancelFlag)
        return;
    CheckReceived();
}

void CDoranJob::ReadPDUs()
{
    // Waits only when nothing is there: the port signals a PDU's end, not
    // the bytes still waiting behind one that was taken.
    bool waited = false;
    for (;;) {
        if (EndOnBrokenLine() || m_CancelFlag)
            return;
        DWORD n = 0;
        const DWORD code = m_pPort->Rcv(m_ReadBuf.get(), kReadBufferSize, n, m_PortAddr);
        n = std::min(n, kReadBufferSize);
        if (n > 0 && !m_RcvBuf.AddTail(n, m_ReadBuf.get())) {
            TerminateJob(kOutOfMemory);
            return;
        }
        if (code == kLostBytes)
            m_RcvBuf.SetSize(0);
        if (n > 0) {
            if (m_pProtocol->KickCheckBuffer(m_RcvBuf.GetPtr(), m_RcvBuf.GetSize(), 0))
                return;
            waited = false;
            continue;
        }
        if (waited || DeadlineExpired())
            return;
        m_pPort->WaitForPortEv(RemainingTime(), nullptr, nullptr);
        waited = true;
    }
}

void CDoranJob::CheckReceived()
{
    const bool reliable = m_pDoranProtocol->Reliable();
    while (m_RcvBuf.GetSize() > 0) {
        const BYTE* begin = m_RcvBuf.GetPtr();
        const void* stx = std::memchr(begin, 0x02, m_RcvBuf.GetSize());
        if (!stx) {
            m_RcvBuf.SetSize(0);
            return;
        }
        m_RcvBuf.DeleteHead(DWORD(static_cast<const BYTE*>(stx) - begin));
        TgOrder order;
        const DWORD code = m_pProtocol->CheckBuffer(m_RcvBuf.GetPtr(), m_RcvBuf.GetSize(), order, nullptr);
        if (code != kOk) {
            TerminateJob(code);
            return;
        }
        if (order.action == TgOrder::kDrop) {
            if (order.BytesToDrop() == 0)
                return;  // a PDU not yet whole
            m_RcvBuf.DeleteHead(order.BytesToDrop());
            continue;
        }
        if (order.action != TgOrder::kComplete) {
            TerminateJob(kInternalError);
            return;
        }
        Header h;
        const BYTE* pdu = m_RcvBuf.GetPtr() + order.LeadingBytes();
        CDoranProtocol::ParseHeader(pdu, h);
        if (!ProcessPDU(h, pdu + CDoranProtocol::kHeaderChars)) {
            m_PduKept = true;
            return;
        }
        m_RcvBuf.DeleteHead(order.ConsumedBytes());
        const bool data = h.type == CDoranProtocol::kData || h.type == CDoranProtocol::kDeviceTgReq ||
                          h.type == CDoranProtocol::kData2;
        if (data && !reliable && GetState() < Cancelling)
            SendAck(h);
        if (GetState() >= Cancelling || m_CancelFlag)
            return;
    }
}

bool CDoranJob::ProcessPDU(const Header& h, const BYTE* data)
{
    if (h.jobId != m_JobId)
        return true;
    switch (h.type) {
    case CDoranProtocol::kAck:
        if (GetState() != ReceivingReply) {
            for (int i = 0; i < m_Outstanding; ++i) {
                CSlWOverlapped* slot = m_pRing->Slot(m_CurIndex + i);
                const WORD number = WORD(slot->Number());
                if (slot->Kind() == kDataKind && (number == h.ackNumber || number < h.pduNumber))
                    slot->m_Flag1 = 1;
            }
        }
        return true;
    case CDoranProtocol::kDeviceTgReq:
        zebutil::LogMsgLn("CDoranJob::ProcessRcvdPDU - Dk_DeviceTgReq rcvd (and ignored).");
        return true;
    case CDoranProtocol::kCancel:
        TerminateJob(kJobCancelled);
        return true;
    case CDoranProtocol::kAlive:
        zebutil::TrcMsgLn("CDoranJob::ProcessRcvdPDU - AliveMsg rcvd.");
        SetDeadline(PduDeadline());
        return true;
    case CDoranProtocol::kData:
    case CDoranProtocol::kData2:
        SetDeadline(PduDeadline());
        if (GetState() == SendingRequest) {
            // The reply has begun: every request PDU arrived.
            for (int i = 0; i < m_Outstanding; ++i)
                m_pRing->Slot(m_CurIndex + i)->m_Flag1 = 1;
            return false;
        }
        TakeReplySegment(h, data);
        return true;
    default:
        return true;
    }
}

void CDoranJob::TakeReplySegment(const Header& h, const BYTE* data)
{
    if (h.pduNumber <= m_InOrder || m_Held.count(h.pduNumber))
        return;  // a duplicate
    if (h.pduNumber == 1) {
        m_TotalSize = h.totalSize;
        m_pAssembly = m_pReply;
        m_pAssembly->SetSize(0);
    }
    auto held = std::make_unique<CGlbMem>();
    if (h.dataLength > 0 && !held->AddTail(h.dataLength, data)) {
        zebutil::LogMsgLn("CDoranJob::ProcessRcvdPDU - Failed to convert UserData to GlbMem.");
        TerminateJob(kOutOfMemory);
        return;
    }
    m_Held[h.pduNumber] = std::move(held);
    while (m_pAssembly) {
        const auto next = m_Held.find(int(m_InOrder) + 1);
        if (next == m_Held.end())
            break;
        if (next->second->GetSize() > 0 && !m_pAssembly->AddTail(next->second.get())) {
            TerminateJob(kOutOfMemory);
            return;
        }
        m_Held.erase(next);
        ++m_InOrder;
    }
    m_Complete = m_pAssembly && m_pAssembly->GetSize() >= m_TotalSize;
    if (m_Complete && m_Held.empty())
        m_RcvProgress = kProgressFull;
    else if (m_TotalSize == 0)
        m_RcvProgress = WORD(kSegmentCount | (m_InOrder & 0x7FFF));
    else
        m_RcvProgress = WORD((uint64_t(m_pAssembly ? m_pAssembly->GetSize() : 0) * kProgressFull +
                              m_TotalSize / 2) / m_TotalSize);
    NotifyProgress();
}

void CDoranJob::SendAck(const Header& h)
{
    const DWORD start = Now();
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
    CGlbMem* pdu = nullptr;
    const WORD next = h.jobId == m_JobId ? WORD(m_InOrder + 1) : WORD(1);
    DWORD code = DWORD(m_Outstanding) < m_pRing->Count()
                     ? m_pDoranProtocol->CreateAckPDU(h.jobId, h.pduNumber, next, pdu)
                     : kOverlappedSendFailed;
    if (code == kOk) {
        if (m_Outstanding == 0)
            m_pCurSlot = m_pRing->Slot(m_CurIndex);
        DWORD sent = 0;
        code = m_pRing->Slot(m_CurIndex + m_Outstanding)->Send(0, pdu, sent, m_PortAddr, 0, kAckKind);
        if (code == kIoPending) {
            ++m_Outstanding;
            SetDeadline(PduDeadline());
            return;
        }
        code = kOverlappedSendFailed;
    }
    if (code == kOverlappedSendFailed)
        zebutil::LogMsgLn("CDoranJob::CreateAndSendACK - overlapped AckSendOp failed");
    TerminateJob(code);
}

void CDoranJob::Do_RequestSent()
{
    m_Request.SetSize(0);
    DWORD deadline = m_Timeout + m_pPort->MaxIdleTime();
    if (m_pDoranProtocol->Reliable())
        deadline += ProtocolWaits().pduDeadlineMs;
    SetDeadline(deadline);
    m_pRing->RecycleAll(true);
    m_Outstanding = 0;
    m_pCurSlot = nullptr;
    SetState(ReceivingReply);
}

void CDoranJob::Do_ReceivingReply()
{
    ReceivePDUs();
    if (GetState() != ReceivingReply || m_CancelFlag)
        return;
    if (m_Complete && m_Held.empty())
        TerminateJob(kOk);
    else if (DeadlineExpired())
        TerminateJob(!m_Held.empty() || m_pAssembly ? kPduRetriesExhausted : kReplyTimeout);
}

void CDoranJob::Do_WaitingForRetry() { TerminateJob(kInternalError); }

void CDoranJob::Do_Cancelling()
{
    m_CancelFlag = false;
    if (m_pPort->IsOpen()) {
        CGlbMem* pdu = nullptr;
        DWORD code = m_pDoranProtocol ? m_pDoranProtocol->CreateCancelPDU(m_JobId, pdu) : kInternalError;
        if (code != kOk) {
            zebutil::LogMsgLn("CDoranJob::Do_Cancelling - CreateCancelPDU failed.");
            TerminateJob(code);
            return;
        }
        m_CancelPdu.SetSize(0);
        m_CancelPdu.Move(*pdu);
        delete pdu;
        m_pCancelOv = std::make_unique<COverlapped>(m_pPort);
        DWORD sent = 0;
        code = m_pCancelOv->Send(m_CancelPdu.GetPtr(), m_CancelPdu.GetSize(), sent, -1);
        const DWORD start = Now();
        const DWORD limit = ProtocolWaits().cancelWriteMs;
        while (code == kIoPending) {
            const DWORD elapsed = Elapsed(start);
            if (elapsed >= limit) {
                m_pPort->CancelIO();
                zebutil::LogMsgLn("CDoranJob::Do_Cancelling - SendCancelPDU failed.");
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
    const int resume = m_ResumeState;
    // Once the whole request is out the peer answers the cancel with its own.
    if (resume < RequestSent || resume > ReceivingReply || m_pPort->LineBroken(broken)) {
        TerminateJob(kJobCancelled);
        return;
    }
    SetState(resume);
}

void CDoranJob::ConvertReplyHead()
{
    if (!m_pAssembly || m_pAssembly->GetSize() < 2 * kHeadBytes)
        return;
    BYTE* chars = m_pAssembly->GetPtr();
    BYTE head[kHeadBytes];
    for (DWORD i = 0; i < kHeadBytes; ++i) {
        int nibbles[2];
        for (int j = 0; j < 2; ++j) {
            nibbles[j] = hex::Nibble(chars[2 * i + j]);
            if (nibbles[j] < 0) {
                zebutil::LogMsgLn("ConvASCIIToNibble - Illegal char");
                nibbles[j] = 0;
            }
        }
        head[i] = BYTE(nibbles[0] << 4 | nibbles[1]);
    }
    std::memcpy(chars + kHeadBytes, head, kHeadBytes);
    m_pAssembly->DeleteHead(kHeadBytes);
}

void CDoranJob::Do_Finishing()
{
    ConvertReplyHead();
    m_pAssembly = nullptr;
    if (m_pRing && !WaitForOutstandingWrites(kFinishWaitMs))
        m_pPort->CancelIO();
    CSlWJob::Do_Finishing();
}
