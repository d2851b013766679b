/*
 * Carries one request to a data concentrator and collects its reply, filling in the protocol's
 * part of the windowed transfer that CSegmentJob provides. SetRequest stamps a job id into the
 * request's head and turns the head into hex characters; Do_Starting then opens the window, and
 * BuildSegmentPDU cuts the segments. Received bytes pass through ParseFront, which leaves the
 * front PDU in m_Rcvd and m_pRcvdData for BuildAckPDU and TakePDU. Do_Finishing turns the reply's
 * head back into binary.
 */
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/AsciiHex.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/window/DoranConnection.h"
#include "WVS/log/Log.h"

#include <cstring>
#include <mutex>

using namespace comm;

namespace {

constexpr DWORD kHeadBytes = 8;  // the request's binary head, sent as 16 characters

SegmentJobIds g_jobIds;  // counted apart from the other protocol's

}  // namespace

WORD CDoranJob::NextJobId()
{
    return g_jobIds.Next();
}

// PDU numbers start at 1 in this protocol, while the window's slot index starts at 0.
CDoranJob::CDoranJob(bool jobFlag) : CSegmentJob(jobFlag) { m_FirstNumber = 1; }

CDoranJob::~CDoranJob() = default;

DWORD CDoranJob::SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                            WndMsgTp* progress, int deviceAddress, int portAddress)
{
    // The job id goes into the head: a request without one has nowhere to carry it.
    if ((fileName && *fileName) || !data || length < kHeadBytes)
        return kInvalidArgument;
    // The base call comes first because the head is then read from m_Request.
    const DWORD code = CJob::SetRequest(data, length, fileName, res, timeout, progress, deviceAddress, portAddress);
    if (code != kOk)
        return code;
    m_JobId = NextJobId();
    BYTE head[kHeadBytes];
    std::memcpy(head, m_Request.GetPtr(), kHeadBytes);
    // The id goes in low byte first: 0x1234 puts 0x34 into byte 2 and 0x12 into byte 3, replacing
    // what the caller had there.
    head[2] = BYTE(m_JobId);
    head[3] = BYTE(m_JobId >> 8);
    BYTE chars[2 * kHeadBytes];
    hex::WriteBytes(head, kHeadBytes, chars);
    // The head doubles in size, so a 12-byte request becomes 16 characters and 4 unchanged bytes,
    // 20 in all.
    m_Request.DeleteHead(kHeadBytes);
    if (!m_Request.InsertHead(sizeof chars, chars))
        return kOutOfMemory;
    // A caller value other than zero sends the segments as device telegram requests; null or zero
    // keeps plain data.
    if (m_pCallerValue && *m_pCallerValue != 0)
        m_DataPduType = CDoranProtocol::kDeviceTgReq;
    return kOk;
}

// The port's idle time is added to the peer's wait: 100 ms and 300 ms give 400 ms.
DWORD CDoranJob::PduDeadline() const { return m_pPort->MaxIdleTime() + ProtocolWaits().pduDeadlineMs; }

DWORD CDoranJob::IncompleteReplyCode() const { return kPduRetriesExhausted; }

void CDoranJob::Do_Starting()
{
    if (m_CancelFlag) {
        TerminateJob(kJobCancelled);
        return;
    }
    // The cast comes before StartWindow, which needs the segment size.
    m_pDoranProtocol = dynamic_cast<CDoranProtocol*>(m_pProtocol);
    if (!m_pDoranProtocol) {
        TerminateJob(kInternalError);
        return;
    }
    StartWindow(m_pDoranProtocol->SegmentSize());
}

DWORD CDoranJob::BuildSegmentPDU(int index, CGlbMem*& pdu, bool& last, short& number)
{
    number = short(index + 1);
    return m_pDoranProtocol->CreateRequestPDU(m_DataPduType, m_JobId, 0, m_Request, index + 1, pdu, last);
}

DWORD CDoranJob::BuildCancelPDU(CGlbMem*& pdu)
{
    // The protocol pointer is null until Do_Starting has set it, and a job may be cancelled before
    // that.
    return m_pDoranProtocol ? m_pDoranProtocol->CreateCancelPDU(m_JobId, pdu) : kInternalError;
}

DWORD CDoranJob::Deliver(const CGlbMem& data)
{
    return data.GetSize() == 0 || m_pReply->AddTail(&data) ? kOk : kOutOfMemory;
}

CSegmentJob::ParsedPdu CDoranJob::ParseFront()
{
    TgOrder order;
    const DWORD code = m_pProtocol->CheckBuffer(m_RcvBuf.GetPtr(), m_RcvBuf.GetSize(), order, nullptr);
    if (code != kOk)
        return {ParsedPdu::kFailed, 0, code};
    // A drop of zero bytes means the frame is still incomplete; any other count is skipped.
    if (order.action == TgOrder::kDrop)
        return {order.BytesToDrop() == 0 ? ParsedPdu::kIncomplete : ParsedPdu::kSkip, order.BytesToDrop(), 0};
    if (order.action != TgOrder::kComplete)
        return {ParsedPdu::kFailed, 0, kInternalError};
    const BYTE* pdu = m_RcvBuf.GetPtr() + order.LeadingBytes();
    CDoranProtocol::ParseHeader(pdu, m_Rcvd);
    // Points into m_RcvBuf, so it holds only while that buffer is left unchanged.
    m_pRcvdData = pdu + CDoranProtocol::kHeaderChars;
    return {ParsedPdu::kWhole, order.ConsumedBytes(), 0};
}

DWORD CDoranJob::BuildAckPDU(CGlbMem*& ack, bool& ours)
{
    const BYTE type = m_Rcvd.type;
    if (type != CDoranProtocol::kData && type != CDoranProtocol::kDeviceTgReq && type != CDoranProtocol::kData2)
        return kOk;
    // Data of another job is acknowledged too, under that job's own id and with 1 as its next
    // number, since this job's m_NextInOrder says nothing about it.
    ours = m_Rcvd.jobId == m_JobId;
    const WORD next = ours ? WORD(m_NextInOrder) : WORD(1);
    return m_pDoranProtocol->CreateAckPDU(m_Rcvd.jobId, m_Rcvd.pduNumber, next, ack);
}

bool CDoranJob::TakePDU()
{
    const Header& h = m_Rcvd;
    // Returns before any SetDeadline, so another job's PDUs do not prolong this job's wait.
    if (h.jobId != m_JobId)
        return true;
    switch (h.type) {
    case CDoranProtocol::kAck:
        MarkAcknowledged(h.ackNumber, h.pduNumber);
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
        // Reply data while segments are still being sent shows that the request arrived, so it
        // stands in for the outstanding acknowledgements. False tells the caller that this segment
        // has not been held yet.
        if (Sending()) {
            MarkAllAcknowledged();
            return false;
        }
        // Only the first arrival of segment 1 empties the reply and sets its total size; a
        // repeated one must not wipe what is already collected.
        if (h.pduNumber == 1 && !m_ReplyBegun && h.pduNumber >= m_NextInOrder) {
            m_pReply->SetSize(0);
            BeginReply(h.totalSize);
        }
        HoldSegment(h.pduNumber, m_pRcvdData, h.dataLength);
        return true;
    default:
        return true;
    }
}

void CDoranJob::ConvertReplyHead()
{
    // A job that ended before its reply began, or with fewer than 16 characters, keeps the reply
    // as it is.
    if (!m_ReplyBegun || !m_pReply || m_pReply->GetSize() < 2 * kHeadBytes)
        return;
    BYTE* chars = m_pReply->GetPtr();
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
        // The characters '4' and '1' give 0x41; an illegal character counts as 0.
        head[i] = BYTE(nibbles[0] << 4 | nibbles[1]);
    }
    // The 8 bytes overwrite the second half of the 16 characters, so deleting the first half
    // leaves them directly before the data.
    std::memcpy(chars + kHeadBytes, head, kHeadBytes);
    m_pReply->DeleteHead(kHeadBytes);
}

void CDoranJob::Do_Finishing()
{
    // Must run first, so that FinishWindow works on a reply whose head is already binary.
    ConvertReplyHead();
    FinishWindow();
}
