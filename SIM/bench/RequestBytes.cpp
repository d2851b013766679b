/*
 * Builds request, share, cancel and reply packets as byte strings, ready to be written to a line
 * without a CRedirConnection. Each public function fills a CRPCRequest and hands it to AllParts,
 * which numbers the packet and joins its parts in order. When a packet cannot be created the
 * result is empty, or holds the requests made before it.
 */
#include "SIM/bench/RequestBytes.h"

#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirConnection.h"

#include <memory>

namespace sim {

namespace {

// Every part of the request, numbered as the library numbers packets.
std::string AllParts(const CRPCRequest& request, int number)
{
    // The number stays within 1 to 127: 0 gives 1, 126 gives 127, and 127 gives 1 again.
    request.GetPacket()->SetPacketNumber(BYTE(number % 127 + 1));
    std::string bytes;
    bool last = false;
    for (DWORD index = 0; !last; ++index) {
        std::unique_ptr<CRPCPacket> part;
        if (request.GetPart(index, CRPCPacket::kMaxPartSlice, part, last) != 0)
            return {};
        bytes.append(reinterpret_cast<const char*>(part->GetPtr()), part->GetSize());
    }
    return bytes;
}

void AppendLE(std::string& bytes, DWORD value)
{
    // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
    for (int k = 0; k < 4; ++k)
        bytes += char(value >> (8 * k));
}

}  // namespace

std::string AliveRequests(int count)
{
    const BYTE block[] = {0, 0, 5, 0, 1, 0, 0, 0, 0};  // {0, command 5, 1 byte of data, 0}
    std::string bytes;
    for (int k = 0; k < count; ++k) {
        CRPCRequest request;
        if (request.CreateRequest(kRPCRequest, block, sizeof block, nullptr, 0, nullptr,
                                  CRedirConnection::kServerTarget, 0, -1) != 0)
            return bytes;
        bytes += AllParts(request, k);
    }
    return bytes;
}

std::string LargeRequests(int target, int count, size_t size)
{
    const std::string data(size, 'x');
    std::string bytes;
    for (int k = 0; k < count; ++k) {
        CRPCRequest request;
        if (request.CreateRequest(kRPCRequest, data.data(), DWORD(data.size()), nullptr, 0, nullptr, target, 0, -1) !=
            0)
            return bytes;
        bytes += AllParts(request, k);
    }
    return bytes;
}

std::string SharePacket(int shareId, DWORD key)
{
    std::string body;
    // A negative id goes out in two's complement: -40 is 0xFFFFFFD8, sent as D8 FF FF FF.
    AppendLE(body, DWORD(shareId));
    AppendLE(body, key);
    CRPCRequest share;
    return share.Create(kRPCShare, body.data(), DWORD(body.size())) == 0 ? AllParts(share, 0) : std::string();
}

std::string CancelPacket(WORD id, bool replyWanted)
{
    // Low byte of the id first, then the flag: id 0x0102 with its reply wanted gives 02 01 01.
    const BYTE body[] = {BYTE(id), BYTE(id >> 8), BYTE(replyWanted ? 1 : 0)};
    CRPCRequest cancel;
    return cancel.Create(kRPCCancelRequest, body, sizeof body) == 0 ? AllParts(cancel, 0) : std::string();
}

std::string ReplyBytes(WORD id, const std::string& data)
{
    auto block = std::make_unique<CGlbMem>();
    if (!block->AddTail(DWORD(data.size()), data.data()))
        return {};
    CRPCRequest reply;
    // The id also picks the packet number: id 130 goes out with number 4.
    return reply.CreateReply(kRPCReply, {0, id, DWORD(data.size())}, block) == 0 ? AllParts(reply, id) : std::string();
}

}  // namespace sim
