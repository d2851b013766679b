/*
 * Supplies the KorvenR side of a segmented job: the layout of its PDUs, the split of a request
 * into descriptor and data, and the rebuilding of the reply. Do_Starting checks the request and
 * calls StartWindow; from there the base class drives, calling BuildSegmentPDU while sending and
 * ParseFront, TakePDU and then BuildAckPDU for a received PDU. ParseFront leaves its result in
 * m_Rcvd and m_pRcvdData for the other two. Reply data passes through HoldSegment back into
 * Deliver, which fills the reply or a temporary file, and Do_Finishing puts the reply descriptor
 * in front.
 */
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/KorvenRResults.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/window/KorvenRConnection.h"
#include "WVS/log/Log.h"
#include "WVS/mmfile/MMFile.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

using namespace comm;

namespace {

constexpr DWORD kKorvenRJobSlots = 3;
constexpr DWORD kKorvenRJobLineBuffers = 8500;
constexpr DWORD kSizeField = 4;   // u32 in the 24-byte descriptor
constexpr DWORD kNameField = 8;   // up to 12 characters
constexpr DWORD kNameLength = 12;
constexpr DWORD kMaxFaultCode = 998;
constexpr DWORD kCannotOpenFile = 266;
constexpr DWORD kCannotMapFile = 260;
constexpr DWORD kCannotReadFile = 263;
constexpr DWORD kNoTempFile = 261;
constexpr DWORD kCannotWriteFile = 262;

SegmentJobIds g_korvenRJobIds;  // counted apart from the other protocol's

// Reads the low byte first: 10 01 00 00 (hex) gives 272. Each byte is widened before its shift, so
// a high top byte cannot reach an int's sign bit.
DWORD GetJobLong(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void PutLong(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// Stores the low 16 bits only, low byte first; higher bits of v are dropped.
void PutJobWord(BYTE* p, DWORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

}  // namespace

DWORD CKorvenRConnection::Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress)
{
    return CSlWConnection::Init(port, protocol, deviceAddress, portAddress, kKorvenRJobSlots, kKorvenRJobLineBuffers, kKorvenRJobLineBuffers);
}

CJob* CKorvenRConnection::CreateJob(bool jobFlag) { return new (std::nothrow) CKorvenRJob(jobFlag); }

WORD CKorvenRJob::NextJobId()
{
    return g_korvenRJobIds.Next();
}

CKorvenRJob::CKorvenRJob(bool jobFlag) : CSegmentJob(jobFlag)
{
    // BuildSegmentPDU numbers segments by their index, from 0, and StartWindow copies this value
    // to m_NextInOrder, so the reply is expected to begin at 0 too.
    m_FirstNumber = 0;
}

// Defined here because the header only forward-declares CMMFile, and the unique_ptr member needs
// the full type to delete it.
CKorvenRJob::~CKorvenRJob() = default;

// Acts only if m_JobFlag is set and a file was named. The error code is dropped, so a file that is
// already gone does not matter.
void CKorvenRJob::DeleteRequestFile()
{
    if (m_JobFlag && !m_FileName.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_FileName, ignored);
    }
}

DWORD CKorvenRJob::SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                              WndMsgTp* progress, int deviceAddress, int portAddress)
{
    const DWORD code = CJob::SetRequest(data, length, fileName, res, timeout, progress, deviceAddress, portAddress);
    if (code != kOk) {
        // DeleteRequestFile works from m_FileName, so the name is set here whatever the base did
        // before it refused. A null name becomes empty and nothing is deleted.
        m_FileName = fileName ? fileName : "";
        DeleteRequestFile();
        return code;
    }
    // Drawn only for an accepted request. The job's PDUs carry this id, and TakePDU compares
    // incoming ones against it.
    m_JobId = NextJobId();
    return kOk;
}

DWORD CKorvenRJob::PduDeadline() const { return m_pPort->MaxIdleTime() + ProtocolWaits().korvenRPduDeadlineMs; }

DWORD CKorvenRJob::IncompleteReplyCode() const { return kKorvenRIncomplete; }

// Appends the whole file behind the request data and then corrects the descriptor's size field to
// cover both: 100 bytes of data and a 50-byte file give 150.
DWORD CKorvenRJob::AppendFile()
{
    try {
        CMMFile file;
        if (!file.Open(m_FileName.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
            zebutil::LogErr("CKorvenRJob::Do_Starting - couldn't open FileToAppend");
            return kCannotOpenFile;
        }
        void* view = nullptr;
        unsigned length = 0;
        file.MapIt(FILE_MAP_READ, view, &length);
        // A null view is an error only if the file has bytes. For an empty file the length of 0
        // lets the step below succeed without touching the view.
        if (!view && file.GetLength() > 0) {
            zebutil::LogErr("CKorvenRJob::Do_Starting - couldn't map FileToAppend");
            return kCannotMapFile;
        }
        const bool added = length == 0 || m_Request.AddTail(length, view);
        if (view)
            file.UnMapIt();
        if (!added) {
            zebutil::LogErr("CKorvenRJob::Do_Starting - couldn't append FileToAppend");
            return kOutOfMemory;
        }
    } catch (...) {
        zebutil::LogErr("CKorvenRJob::Do_Starting - couldn't read FileToAppend");
        return kCannotReadFile;
    }
    PutLong(m_Descriptor + kSizeField, m_Request.GetSize());
    return kOk;
}

void CKorvenRJob::Do_Starting()
{
    if (m_CancelFlag) {
        TerminateJob(kJobCancelled);
        return;
    }
    m_pKorvenRProtocol = dynamic_cast<CKorvenRProtocol*>(m_pProtocol);
    if (!m_pKorvenRProtocol) {
        TerminateJob(kInternalError);
        return;
    }
    // Guards the copy and the DeleteHead below, which both take a full descriptor.
    if (m_Request.GetSize() < sizeof m_Descriptor) {
        zebutil::LogMsgLn("CKorvenRJob::Do_Starting - SendSize too small.");
        TerminateJob(kInvalidArgument);
        return;
    }
    std::memcpy(m_Descriptor, m_Request.GetPtr(), sizeof m_Descriptor);
    m_Request.DeleteHead(sizeof m_Descriptor);
    // The size field must match the bytes behind the descriptor: a 124-byte request has to say
    // 100. This has to run before AppendFile, which changes both sides.
    if (m_Request.GetSize() != GetJobLong(m_Descriptor + kSizeField)) {
        TerminateJob(kInvalidArgument);
        return;
    }
    if (!m_FileName.empty()) {
        // The name may fill all 12 bytes without a terminating zero, hence strnlen. Without a file
        // m_Name stays empty, and BuildSegmentPDU then sends no name.
        const char* name = reinterpret_cast<const char*>(m_Descriptor + kNameField);
        m_Name.assign(name, strnlen(name, kNameLength));
        if (const DWORD code = AppendFile()) {
            TerminateJob(code);
            return;
        }
    }
    // The result can be ignored because StartWindow terminates the job itself on failure.
    StartWindow(m_pKorvenRProtocol->SegmentSize());
}

// Cuts the request by index. With 2500 bytes and segments of 1000, index 2 starts at 2000, takes
// 500 and is last; with 2000 bytes index 1 is already last, so no empty segment follows. An empty
// request still gives one PDU, holding the descriptor.
DWORD CKorvenRJob::BuildSegmentPDU(int index, CGlbMem*& pdu, bool& last, short& number)
{
    const DWORD segment = m_pKorvenRProtocol->SegmentSize();
    const DWORD size = m_Request.GetSize();
    const DWORD from = std::min<DWORD>(DWORD(index) * segment, size);
    const DWORD n = std::min(segment, size - from);
    last = from + n >= size;
    number = short(index);
    CGlbMem data;
    if (index == 0) {
        // Counts the terminating zero, so "ABC" gives 4. Descriptor and name come on top of the n
        // data bytes, which makes the first PDU longer than a plain segment.
        const DWORD nameLength = m_Name.empty() ? 0 : DWORD(m_Name.size()) + 1;
        BYTE descriptor[CKorvenRProtocol::kDescriptorBytes] = {};
        PutLong(descriptor, size);
        PutJobWord(descriptor + 8, nameLength);
        PutJobWord(descriptor + 10, n);
        std::memcpy(descriptor + 12, m_Descriptor, sizeof m_Descriptor);
        if (!data.AddTail(sizeof descriptor, descriptor) ||
            (nameLength && !data.AddTail(nameLength, m_Name.c_str())))
            return kOutOfMemory;
    }
    if (n > 0 && !data.AddTail(n, m_Request.GetPtr() + from))
        return kOutOfMemory;
    const Head head{CKorvenRProtocol::kData, BYTE(last ? 1 : 0), m_JobId, WORD(index), 0, WORD(data.GetSize())};
    return m_pKorvenRProtocol->CreatePDU(head, data.GetPtr(), data.GetSize(), pdu);
}

DWORD CKorvenRJob::BuildCancelPDU(CGlbMem*& pdu)
{
    // A job cancelled before Do_Starting got its protocol has nothing to build a PDU with.
    if (!m_pKorvenRProtocol)
        return kInternalError;
    return m_pKorvenRProtocol->CreatePDU({CKorvenRProtocol::kFault, 1, m_JobId, 0, 0, 0}, nullptr, 0, pdu);
}

// HoldSegment calls this in segment order, so appending is enough.
DWORD CKorvenRJob::Deliver(const CGlbMem& data)
{
    if (data.GetSize() == 0)
        return kOk;
    if (m_pReplyFile)
        return m_pReplyFile->AddBlock(data.GetPtr(), data.GetSize()) ? kOk : kCannotWriteFile;
    return m_pReply->AddTail(&data) ? kOk : kOutOfMemory;
}

// On a whole PDU m_pRcvdData points into m_RcvBuf and holds only until the base removes those
// bytes. An invalid start skips one byte, so the search goes on right behind it.
CSegmentJob::ParsedPdu CKorvenRJob::ParseFront()
{
    DWORD consumed = 0;
    switch (m_pKorvenRProtocol->ParsePDU(m_RcvBuf.GetPtr(), m_RcvBuf.GetSize(), m_Rcvd, m_pRcvdData, consumed)) {
    case CKorvenRProtocol::kPdu:
        return {ParsedPdu::kWhole, consumed, 0};
    case CKorvenRProtocol::kInvalid:
        return {ParsedPdu::kSkip, 1, 0};
    default:
        return {ParsedPdu::kIncomplete, 0, 0};
    }
}

bool CKorvenRJob::TakePDU()
{
    if (m_Rcvd.jobId != m_JobId)
        return true;  // only acknowledged
    // Reply data during sending shows that the peer has the request, so the segments count as
    // acknowledged. Returning false keeps the PDU in the buffer for the receiving phase.
    if (Sending() && m_Rcvd.type == CKorvenRProtocol::kData) {
        MarkAllAcknowledged();
        return false;
    }
    ProcessPDU(m_Rcvd, m_pRcvdData);
    return true;
}

// Runs after TakePDU, so m_NextInOrder already includes the segment just taken: once 0 to 2 are
// in, the ACK says 3. For another job's PDU it says 0, which confirms the one number only. Other
// PDU types leave ack untouched and none is sent.
DWORD CKorvenRJob::BuildAckPDU(CGlbMem*& ack, bool& ours)
{
    if (m_Rcvd.type != CKorvenRProtocol::kData && m_Rcvd.type != CKorvenRProtocol::kAbort)
        return kOk;
    ours = m_Rcvd.jobId == m_JobId;
    const WORD next = ours ? WORD(m_NextInOrder) : WORD(0);
    return m_pKorvenRProtocol->CreatePDU({CKorvenRProtocol::kAck, 0, m_Rcvd.jobId, m_Rcvd.number, next, 0}, nullptr, 0,
                                         ack);
}

void CKorvenRJob::ProcessPDU(const Head& h, const BYTE* data)
{
    switch (h.type) {
    case CKorvenRProtocol::kAck:
        MarkAcknowledged(h.number, h.word8);
        break;
    case CKorvenRProtocol::kData:
        // Each segment of this job starts the wait again, so the limit applies to the gap between
        // segments and not to the whole reply.
        SetDeadline(PduDeadline());
        TakeReplySegment(h, data);
        break;
    case CKorvenRProtocol::kFault:
        // Code 0 means cancelled, 5 ends the job with kKorvenRFaultBase + 5, and codes above 998
        // share one result, with the number kept in the log.
        if (h.word8 == 0) {
            TerminateJob(kJobCancelled);
        } else if (h.word8 <= kMaxFaultCode) {
            TerminateJob(kKorvenRFaultBase + h.word8);
        } else {
            zebutil::LogMsgLn("Korven_R Device Fault %i", int(h.word8));
            TerminateJob(kKorvenRFaultOther);
        }
        break;
    case CKorvenRProtocol::kAbort:
        TerminateJob(kKorvenRAborted);
        break;
    default:
        break;
    }
}

void CKorvenRJob::TakeReplySegment(const Head& h, const BYTE* data)
{
    if (h.flag)
        m_LastSeen = true;  // a duplicate's flag counts too
    DWORD n = h.dataLength;
    // Segment 0 opens the reply once. Later segments that overtake it wait in HoldSegment until
    // BeginReply is called.
    if (h.number == 0 && !m_ReplyBegun && h.number >= m_NextInOrder) {
        CKorvenRProtocol::FirstSegment parts;
        if (!CKorvenRProtocol::SplitFirstSegment(data, n, parts))
            return;  // the parse refused it already
        std::memcpy(m_ReplyDescriptor, parts.descriptor + 12, sizeof m_ReplyDescriptor);
        // A name in the reply sends the data to a temporary file. The file must exist before
        // HoldSegment runs, since Deliver chooses its target by m_pReplyFile.
        if (parts.nameLength > 0) {
            m_pReplyFile = std::make_unique<CMMFile>();
            if (!m_pReplyFile->CreateTempFile("P6_")) {
                m_pReplyFile.reset();
                TerminateJob(kNoTempFile);
                return;
            }
        }
        m_pReply->SetSize(0);
        BeginReply(parts.totalSize);
        // From here only the payload counts; descriptor and name must not reach Deliver.
        data = parts.data;
        n = parts.dataLength;
    } else if (h.number == 0) {
        return;  // segment 0 again
    }
    HoldSegment(h.number, data, n);
}

// Gives the reply the request's shape, descriptor first. With a file the data is its path
// including the terminating zero, so a path of 20 characters sets the size field to 21.
void CKorvenRJob::GiveReplyHead()
{
    m_ReplyDescriptor[2] |= 0x1;
    if (m_pReplyFile) {
        const std::string path = m_pReplyFile->GetFilePath();
        PutLong(m_ReplyDescriptor + kSizeField, DWORD(path.size()) + 1);
        m_pReply->SetSize(0);
        if (!m_pReply->AddTail(sizeof m_ReplyDescriptor, m_ReplyDescriptor) ||
            !m_pReply->AddTail(DWORD(path.size()) + 1, path.c_str()))
            m_Result = kOutOfMemory;
        return;
    }
    // Must precede InsertHead, because the size field does not count the descriptor itself.
    PutLong(m_ReplyDescriptor + kSizeField, m_pReply->GetSize());
    if (!m_pReply->InsertHead(sizeof m_ReplyDescriptor, m_ReplyDescriptor))
        m_Result = kOutOfMemory;
}

// The order matters: GiveReplyHead needs the open file's path and can still turn m_Result into an
// error, which then decides whether the file is removed. It is closed before removal, and on
// success it stays on disk with its path in m_pRes.
void CKorvenRJob::Do_Finishing()
{
    DeleteRequestFile();
    if (m_Result == kOk && m_pReply)
        GiveReplyHead();
    if (m_pReplyFile) {
        const std::string path = m_pReplyFile->GetFilePath();
        m_pReplyFile->Close();
        m_pReplyFile.reset();
        if (m_Result != kOk) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        } else if (m_pRes) {
            m_pRes->m_Text = path;
        }
    }
    FinishWindow();
}
