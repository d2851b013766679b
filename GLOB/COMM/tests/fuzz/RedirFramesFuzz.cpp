// Received bytes of a framed redirector line, cut into frames as the
// transfer job does: every call must consume bytes or wait, and a payload
// handed out must fit the frame it came in.

#include "COMM/redirector/RedirProtocol.h"
#include "WVS/memory/GlbMem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRedirProtocol protocol(nullptr);
    CGlbMem received;
    if (!received.AddTail(data, uint32_t(size)))
        return 0;
    while (received.GetSize() != 0) {
        const uint32_t before = received.GetSize();
        bool complete = false;
        uint64_t head = 0;
        std::unique_ptr<CGlbMem> payload;
        protocol.ExtractPacket(received, complete, head, payload);
        if (payload && payload->GetSize() > before)
            __builtin_trap();
        if (received.GetSize() > before)
            __builtin_trap();
        if (received.GetSize() == before && !complete)
            break;  // a frame still incomplete
    }
    return 0;
}
