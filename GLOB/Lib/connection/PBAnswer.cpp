/*
 * Checks and takes apart the answers to Profibus jobs. TakePBStatusHead has to run first, as it
 * removes the head from the answer; the other functions read what is left from its offset 0.
 * Malformed data is logged and gives an error code, while values go back through reference
 * parameters.
 */
#include "Lib/connection/PBAnswer.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusResults.h"
#include "Lib/connection/DeviceResults.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <cstring>

namespace korqdev {

namespace {

constexpr DWORD kErrorBitsAt = 3;
constexpr DWORD kPBAnswerFileHeadSize = 5;  // file id and total length

}  // namespace

DWORD TakePBStatusHead(CGlbMem& answer, uint8_t (&head)[kPBStatusHeadSize])
{
    if (answer.GetSize() < kPBStatusHeadSize) {
        zebutil::LogMsgLn("CKorQPBConnection::DoJob - illegal RcvDataSize!");
        // Emptied so that no caller reads a fragment as payload.
        answer.SetSize(0);
        return comm::kInternalError;
    }
    std::memcpy(head, answer.GetPtr(), kPBStatusHeadSize);
    answer.DeleteHead(kPBStatusHeadSize);
    return comm::kOk;
}

DWORD PBDeviceError(const CGlbMem& rest)
{
    if (rest.GetSize() <= kErrorBitsAt) {
        zebutil::LogMsgLn("CKorQPBConnection::DoJob - illegal device answer!");
        return comm::kDPInvalidReply;
    }
    const BYTE bits = rest.GetPtr()[kErrorBitsAt];
    DWORD result = comm::kDeviceBusy;
    // Higher bits override lower ones: 0x24 gives kDeviceError20. With none of the four set the
    // result stays kDeviceBusy.
    if (bits & 0x04)
        result = kDeviceError04;
    if (bits & 0x08)
        result = kDeviceError08;
    if (bits & 0x10)
        result = kDeviceError10;
    if (bits & 0x20)
        result = kDeviceError20;
    return result;
}

DWORD PBFileHead(const CGlbMem& rest, BYTE fileId, DWORD& total)
{
    total = 0;
    if (rest.GetSize() < kPBAnswerFileHeadSize) {
        zebutil::LogMsgLn("CKorQPBConnection::RcvFile/Req - failed to rcv enough bytes!");
        return comm::kInternalError;
    }
    const BYTE* p = rest.GetPtr();
    if (p[0] != fileId) {
        zebutil::LogMsgLn("CKorQPBConnection::RcvFile - illegalFileID rcvd!");
        return comm::kDPInvalidReply;
    }
    // Low byte first after the id: 01 2C 01 00 00 gives file 1 with 300 bytes.
    total = DWORD(p[1] | p[2] << 8 | p[3] << 16 | DWORD(p[4]) << 24);
    return comm::kOk;
}

DWORD PBPiece(const CGlbMem& rest, DWORD room, const BYTE*& data, DWORD& n)
{
    data = nullptr;
    n = 0;
    if (rest.GetSize() == 0) {
        zebutil::LogMsgLn("CKorQPBConnection::RcvFile/GetData - failed to rcv enough bytes!");
        return comm::kInternalError;
    }
    // The first byte counts the data after it. With 10 bytes of room a count of 12 is refused,
    // while 0 passes as the empty piece.
    const DWORD count = rest.GetPtr()[0];
    // A device that sends past its announced length would never end the file.
    if (rest.GetSize() - 1 < count || count > room) {
        zebutil::LogMsgLn("CKorQPBConnection::RcvFile/GetData - failed to rcv enough bytes!");
        return comm::kDPInvalidReply;
    }
    // Points into the answer, not to a copy, so it holds only while rest is unchanged.
    data = rest.GetPtr() + 1;
    n = count;
    return comm::kOk;
}

}  // namespace korqdev
