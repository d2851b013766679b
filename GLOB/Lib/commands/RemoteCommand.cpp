/*
 * Builds the byte requests that ask another PC to run a device command or to start or stop its
 * transmission, and decodes the reply to a command. A request is an eight-byte head and its body,
 * written in order to the end of the caller's buffer, so bytes already there stay in front.
 * RemoteCommandResult reads the payload through ReadExecDevCmdReply before it weighs the remote
 * result against the request's.
 */
#include "Lib/commands/RemoteCommand.h"

#include "COMM/core/CommResults.h"
#include "WVS/memory/GlbMem.h"

namespace korqdev {
namespace {

// Lowest byte first whatever the host's byte order: 551 in two bytes becomes 27 02 in hex.
void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

uint32_t GetLittle32(const unsigned char* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// The request head {code, 0, body length}.
std::string Head(uint16_t code, uint32_t bodyLength)
{
    std::string head;
    PutLittle(head, code, 2);
    PutLittle(head, 0, 2);
    PutLittle(head, bodyLength, 4);
    return head;
}

bool Append(CGlbMem& request, const std::string& bytes)
{
    return request.AddTail(bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

bool MakeExecDevCmdRequest(uint32_t deviceId, CommCmdTp command, const CGlbMem* text, CGlbMem& request)
{
    const uint32_t textSize = text ? text->GetSize() : 0;
    // Keeps the body length from wrapping past 32 bits, which would announce a short body before a
    // long text.
    if (textSize > UINT32_MAX - kCommandHeadSize)
        return false;
    // A text of 5 bytes gives a body length of 17 and a request of 25 bytes.
    std::string head = Head(kReqExecDevCmd, kCommandHeadSize + textSize);
    PutLittle(head, deviceId, 4);
    PutLittle(head, uint32_t(command), 4);
    PutLittle(head, textSize, 4);
    return Append(request, head) && request.AddTail(text);
}

bool MakeTransmissionRequest(bool start, CGlbMem& request)
{
    if (!start)
        return Append(request, Head(kReqStopDevTransmission, 0));
    std::string bytes = Head(kReqStartDevTransmission, sizeof kTransferOnly);
    PutLittle(bytes, uint16_t(kTransferOnly), 2);
    return Append(request, bytes);
}

uint32_t ReadExecDevCmdReply(const CGlbMem& payload, RemoteCommandReply& reply)
{
    const unsigned char* bytes = payload.GetPtr();
    const uint32_t size = payload.GetSize();
    if (!bytes || size < kCommandHeadSize)
        return kNoReplyData;
    const uint32_t textSize = GetLittle32(bytes + 8);
    // Subtracting cannot wrap, as size is at least 12 here; a payload of 20 bytes admits a text of
    // up to 8.
    if (textSize > size - kCommandHeadSize)
        return kNoReplyData;
    reply.deviceId = GetLittle32(bytes);
    reply.result = GetLittle32(bytes + 4);
    reply.text.assign(reinterpret_cast<const char*>(bytes) + kCommandHeadSize, textSize);
    return comm::kOk;
}

uint32_t RemoteCommandResult(uint32_t requestResult, const CGlbMem& payload, RemoteCommandReply& reply)
{
    const uint32_t read = ReadExecDevCmdReply(payload, reply);
    if (read != comm::kOk)
        return read;
    return reply.result != comm::kOk ? reply.result : requestResult;
}

}  // namespace korqdev
