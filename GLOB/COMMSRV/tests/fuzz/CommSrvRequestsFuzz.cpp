// The server's readers of outside bytes: redirector command blocks (first
// byte even) and the 16-bit clients' socket frames (first byte odd).
#include "COMMSRV/client16/CopyDataFrame.h"
#include "COMMSRV/server/RedirCmd.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const BYTE> bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        commsrv::RedirCmd cmd;
        commsrv::ParseRedirCmd(bytes, cmd);
        return 0;
    }
    std::span<const BYTE> rest = bytes;
    for (;;) {
        commsrv::CopyDataRequest request;
        size_t used = 0;
        if (commsrv::TakeRequest(rest, request, used) != commsrv::FrameState::kComplete)
            return 0;
        if (commsrv::FieldsPresent(request.Type(), request.data))
            commsrv::EncodeReply(request.data.first(request.data.size() < 256 ? request.data.size() : 256));
        rest = rest.subspan(used);
    }
}
