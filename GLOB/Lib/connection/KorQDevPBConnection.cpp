/*
 * Turns device commands and file transfers into Profibus jobs. A method packs its arguments into a
 * short payload and calls DoJob, which sends it under m_JobCS, moves the status head from the
 * answer into m_LastStatus and leaves the rest in the caller's res. A file goes as an opening job,
 * then a loop of piece jobs; sending adds a closing job. Measured values take another path: they
 * come from the attached auto mode, with no job of their own. Init sets the payload limit that
 * outgoing pieces obey, so it comes before a transfer.
 */
#include "Lib/connection/KorQDevPBConnection.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQAutoMode.h"
#include "Lib/connection/MeasValMem.h"
#include "Lib/connection/PBAnswer.h"
#include "Lib/status/KorQStatus.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using namespace korqdev;

namespace {

constexpr BYTE kHeadBytes = 3;
constexpr BYTE kAnswerError = 0x02;
constexpr DWORD kDeviceTimeSize = 7;
constexpr DWORD kStartTimeSize = 5;
constexpr BYTE kParameterFile = 1;
constexpr BYTE kStatusFile = 4;
constexpr DWORD kFileHeadSize = 5;  // file id and total length
constexpr DWORD kMinutesPerHour = 60;

void PutPBLittle(BYTE* p, DWORD value)
{
    for (int i = 0; i < 4; ++i, value >>= 8)
        p[i] = BYTE(value);
}

}  // namespace

DWORD CKorQDevPBConnection::Init(CPort* port, CProtocol* protocol, int address, int slave)
{
    if (slave < 0)
        slave = address;
    if (DWORD err = CConnection::Init(port, protocol, address, slave))
        return err;
    {
        CStackCS lock(m_JobCS);
        std::memset(m_LastStatus, 0, sizeof m_LastStatus);
    }
    if (auto* dp = dynamic_cast<CProfiBusDPPort*>(port)) {
        // A slave number past the port's table counts as length 0 and is refused below. A slave
        // with 32 output bytes leaves 29 for payload; other kinds of port keep the limit already
        // set.
        const BYTE length = slave < CProfiBusDPPort::kSlaveCount ? dp->SlvOutLen(BYTE(slave)) : 0;
        if (length <= kHeadBytes)
            return kNoPayloadRoom;
        m_MaxPayload = BYTE(length - kHeadBytes);
    }
    return comm::kOk;
}

DWORD CKorQDevPBConnection::DoJob(BYTE jobCode, BYTE flags, CommResTp& res, const void* payload, DWORD length)
{
    DWORD result = comm::kOk;
    {
        CStackCS lock(m_JobCS);
        // Flags land in bits 10 and 11, the job code in bits 16 to 23: job 37 with flagSend gives
        // 0x250800.
        res.m_Value = uint64_t((flags & 3) << 2) << 8 | uint64_t(jobCode) << 16;
        // Under the job lock: nothing else may run on this thread meanwhile.
        result = DoDeviceJob(const_cast<void*>(payload), length, res, 0, nullptr, GuiWait::kBlock);
        // The head is kept only from an answer that carries one.
        if (result == comm::kOk) {
            uint8_t head[kPBStatusHeadSize];
            // Cuts the head off the reply, so the helpers that read res.m_Reply later count their
            // offsets from the byte after it.
            result = TakePBStatusHead(res.m_Reply, head);
            if (result == comm::kOk)
                std::memcpy(m_LastStatus, head, sizeof head);
        }
    }
    // Bits 8 to 15 are read back as the answer's status. The flags sent there use its bits 2 and
    // 3, so they can't pass for kAnswerError.
    const BYTE status = BYTE(res.m_Value >> 8);
    if (jobCode != 0 && result == comm::kOk && (status & kAnswerError))
        result = PBDeviceError(res.m_Reply);
    return result;
}

DWORD CKorQDevPBConnection::Restart()
{
    CommResTp res;
    return DoJob(jobRestart, flagNone, res, nullptr, 0);
}

DWORD CKorQDevPBConnection::SetDeviceTime(const uint8_t* time)
{
    if (!time)
        return comm::kInvalidArgument;
    CommResTp res;
    return DoJob(jobSetTime, flagNone, res, time, kDeviceTimeSize);
}

DWORD CKorQDevPBConnection::StartMeasuring(const uint8_t* start, const DWORD* minutes)
{
    CommResTp res;
    if (!start)
        return minutes ? comm::kInvalidArgument : DoJob(jobStart, flagNone, res, nullptr, 0);
    if (!minutes)
        return DoJob(jobStartAt, flagNone, res, start, kStartTimeSize);
    // A count that is negative as the device's signed minutes would go out as a huge interval.
    if (*minutes > DWORD(std::numeric_limits<int32_t>::max()))
        return comm::kInvalidArgument;
    BYTE payload[kStartTimeSize + 4];
    std::memcpy(payload, start, kStartTimeSize);
    // Minutes go out as whole hours, rounded up: 60 gives 1, 61 gives 2, 0 stays 0. The limit
    // above also keeps the addition from wrapping.
    PutPBLittle(payload + kStartTimeSize, (*minutes + kMinutesPerHour - 1) / kMinutesPerHour);
    return DoJob(jobStartInterval, flagNone, res, payload, sizeof payload);
}

DWORD CKorQDevPBConnection::StopMeasuring(bool clear)
{
    CommResTp res;
    return DoJob(clear ? jobStopAndClear : jobStop, flagNone, res, nullptr, 0);
}

DWORD CKorQDevPBConnection::SendFile(int type, CFile* source, int, int, CTransferProgress* progress)
{
    if (type != kParameterFile || !source)
        return comm::kInvalidArgument;
    // A piece carries its count and at least one byte.
    if (m_MaxPayload < 2)
        return kNoPayloadRoom;
    DWORD total = 0;
    try {
        source->SeekToBegin();
        total = source->GetLength();
    } catch (const CFileException&) {
        return comm::kInternalError;
    }
    m_pProgress = progress;
    if (progress)
        progress->SetRange(0, total);
    BYTE head[kFileHeadSize] = {kParameterFile};
    PutPBLittle(head + 1, total);
    CommResTp res;
    DWORD result = DoJob(jobSendFileStart, flagSend, res, head, sizeof head);
    bool cancelled = false;
    bool shortRead = false;
    if (result == comm::kOk)
        result = SendPieces(source, total, cancelled, shortRead);
    // Also sent after a cancel or a short read, with 1 instead of 0 as its byte; a piece job that
    // failed skips it and its error is returned.
    if (result == comm::kOk) {
        const BYTE end = cancelled || shortRead ? 1 : 0;
        CommResTp endRes;
        result = DoJob(jobSendFileEnd, flagSend, endRes, &end, 1);
        // A short read outranks the closing job's own error, whereas a cancel is reported only
        // when that job succeeded.
        if (shortRead)
            result = comm::kInternalError;
        else if (result == comm::kOk && cancelled)
            result = comm::kJobCancelled;
    }
    m_pProgress = nullptr;
    return result;
}

DWORD CKorQDevPBConnection::SendPieces(CFile* source, DWORD total, bool& cancelled, bool& shortRead)
{
    std::vector<BYTE> piece(m_MaxPayload);
    // With a limit of 9 a file of 20 bytes goes as pieces of 8, 8 and 4, each behind its count
    // byte. An empty file sends no piece, just the opening and closing jobs.
    for (DWORD sent = 0; sent < total;) {
        const DWORD n = std::min<DWORD>(total - sent, DWORD(piece.size() - 1));
        piece[0] = BYTE(n);
        unsigned got = 0;
        try {
            got = source->Read(piece.data() + 1, unsigned(n));
        } catch (const CFileException&) {
            got = 0;
        }
        if (got < n) {
            shortRead = true;
            return comm::kOk;
        }
        CommResTp res;
        if (DWORD err = DoJob(jobSendFilePiece, flagSend, res, piece.data(), n + 1))
            return err;
        sent += n;
        // Looked at after the piece has gone out, so a cancel during the last piece still makes
        // the transfer count as cancelled.
        if (m_pProgress && m_pProgress->IsCanceled()) {
            cancelled = true;
            return comm::kOk;
        }
        if (m_pProgress)
            m_pProgress->SetPos(sent);
    }
    return comm::kOk;
}

DWORD CKorQDevPBConnection::ReceiveFile(int type, CFile* target, int, int, CTransferProgress* progress)
{
    const BYTE fileId = type == kParameterFile ? kParameterFile : type == kStatusFile ? kStatusFile : 0;
    if (!fileId || !target)
        return comm::kInvalidArgument;
    m_pProgress = progress;
    DWORD result = comm::kOk;
    try {
        // Emptied before the request, so a failed request leaves an empty target rather than old
        // content.
        target->SetLength(0);
        target->SeekToBegin();
    } catch (const CFileException&) {
        result = comm::kInternalError;
    }
    CommResTp res;
    if (result == comm::kOk)
        result = DoJob(jobRcvFileRequest, flagReceive, res, &fileId, 1);
    DWORD total = 0;
    if (result == comm::kOk)
        result = PBFileHead(res.m_Reply, fileId, total);
    if (result == comm::kOk) {
        if (progress)
            progress->SetRange(0, total);
        result = ReceivePieces(target, total);
    }
    m_pProgress = nullptr;
    return result;
}

// The device's empty piece ends the loop, not the total, which serves as the upper bound. After 20
// of 20 bytes the room is 0, so PBPiece then accepts nothing but a count of 0.
DWORD CKorQDevPBConnection::ReceivePieces(CFile* target, DWORD total)
{
    const BYTE next = 0;
    for (DWORD received = 0;;) {
        CommResTp res;
        if (DWORD err = DoJob(jobRcvFileNext, flagReceive, res, &next, 1))
            return err;
        const BYTE* data = nullptr;
        DWORD n = 0;
        if (DWORD err = PBPiece(res.m_Reply, total - received, data, n))
            return err;
        try {
            target->Write(data, unsigned(n));
        } catch (const CFileException&) {
            return comm::kInternalError;
        }
        if (n == 0)
            return comm::kOk;
        received += n;
        if (m_pProgress && m_pProgress->IsCanceled())
            return comm::kJobCancelled;
        if (m_pProgress)
            m_pProgress->SetPos(target->GetPosition());
    }
}

CKorQAutoMode* CKorQDevPBConnection::AttachedAutoMode()
{
    CAutoMode* am = nullptr;
    GetAutoModeObject(am);
    return dynamic_cast<CKorQAutoMode*>(am);
}

// Asks nothing of the device: it reports how many records the auto mode already holds, and reports
// nothing when there are none.
DWORD CKorQDevPBConnection::ReadMeasuredValues()
{
    if (CKorQAutoMode* am = AttachedAutoMode()) {
        const int count = am->GetRecordCount();
        if (count > 0)
            ReportMeasValUpdate(DWORD(count));
    }
    return comm::kOk;
}

DWORD CKorQDevPBConnection::GetMeasValMem(CMeasValMem** out)
{
    if (!out)
        return comm::kInvalidArgument;
    *out = nullptr;
    // Asked before the buffer lock: the connection's lock is never taken inside it.
    CKorQAutoMode* am = AttachedAutoMode();
    if (!am)
        return comm::kOk;
    CStackCS lock(m_BufferCS);
    void* handle = nullptr;
    DWORD size = 0;
    am->TakeRecords(&handle, &size);
    *out = new CPBMeasValMem(handle, size);
    return comm::kOk;
}

DWORD CKorQDevPBConnection::GetLastStatus(KorQStatus** out)
{
    if (!out)
        return comm::kInvalidArgument;
    uint8_t head[kStatusHeadSize];
    {
        CStackCS lock(m_JobCS);
        // Copied under the lock so a running job can't change it halfway. No job is sent: this is
        // the state from the last answer that carried a head.
        std::memcpy(head, m_LastStatus, sizeof head);
    }
    *out = new KorQStatusPB(head);
    return comm::kOk;
}
