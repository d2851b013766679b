// Packet parts from a peer, assembled as the transfer job does: the input is
// a stream of parts, each its 6-byte head and the slice it announces. Sizes
// must stay within the caps, and a whole request or reply must split into
// parts that assemble to the same bytes.

#include "COMM/redirector/RPCPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void CheckRoundTrip(const CRPCPacket& packet)
{
    if (packet.GetExpectedSize() != packet.GetSize() || packet.GetSize() > CRPCPacket::kMaxPacketSize)
        __builtin_trap();
    packet.GetDataSize();
    packet.GetRequestID();
    packet.GetTargetID();
    packet.GetTargetKey();
    packet.GetJobParameter();
    // Only requests and replies announce a whole size: other packets are never split.
    if (packet.GetType() != kRPCRequest && packet.GetType() != kRPCReply)
        return;
    CRPCPacket again;
    bool complete = false;
    bool last = false;
    for (uint32_t index = 0; !last; ++index) {
        std::unique_ptr<CRPCPacket> part;
        if (packet.GetPart(index, 1024, part, last) != 0 || again.AddPacket(*part, complete) != 0)
            __builtin_trap();
    }
    if (!complete || again.GetSize() != packet.GetSize() ||
        std::memcmp(again.GetPtr() + 6, packet.GetPtr() + 6, packet.GetSize() - 6) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRPCPacket assembly;
    size_t at = 0;
    while (size - at >= 6) {
        const uint32_t length = uint32_t(data[at + 2]) | uint32_t(data[at + 3]) << 8 |
                                uint32_t(data[at + 4]) << 16 | uint32_t(data[at + 5]) << 24;
        const size_t partSize = size - at - 6 < length ? size - at : size_t(length) + 6;
        CRPCPacket part;
        if (!part.AddTail(data + at, uint32_t(partSize)))
            return 0;
        at += partSize;
        bool complete = false;
        bool started = false;
        const DWORD result = assembly.AddPacket(part, complete, started);
        // A packet the assembly starts begins with the part that started it:
        // the server admits it there.
        if (result == 0 && started &&
            (assembly.GetSize() != partSize || std::memcmp(assembly.GetPtr(), part.GetPtr(), partSize) != 0))
            __builtin_trap();
        if (result != 0 || !complete)
            continue;
        CheckRoundTrip(assembly);
        assembly.SetSize(0);
    }
    return 0;
}
