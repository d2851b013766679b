// The payload of a remote device command's reply, as another PC sends it:
// its text is taken only within the bytes that came.

#include "Lib/commands/RemoteCommand.h"
#include "WVS/memory/GlbMem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGlbMem payload;
    if (!payload.AddTail(data, uint32_t(size)))
        return 0;
    korqdev::RemoteCommandReply reply;
    if (korqdev::RemoteCommandResult(0, payload, reply) == 0 && reply.text.size() + 12 > size)
        __builtin_trap();
    return 0;
}
