/*
 * Answers the requests that can be served without a project or a device: an error text, a fixed
 * number, two refusals and an empty success. RegisterBasicHandlers ties each function to its
 * request number, and a handler reports failure by its return value while its data goes into the
 * reply block.
 */
#include "KORPROJECT/remote/BasicHandlers.h"

#include "KORPROJECT/remote/ErrTextLanguage.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <string>

namespace remote {

namespace {

constexpr uint32_t kConstantValue = 20000;  // sent unchanged; its purpose is not known

}  // namespace

uint32_t F_GetErrText(CGlbMem& request, CGlbMem& reply)
{
    zebutil::TrcMsgLn("F_GetErrText");
    const uint32_t code = ReadU32(request.GetPtr());
    // The second word is read as signed, so 0xFFFFFFFF arrives as -1.
    const std::string text = ErrTextForIndex(code, int32_t(ReadU32(request.GetPtr() + 4)));
    // The text goes out with its closing zero: 5 characters take 6 bytes after the 4 of the code.
    if (!AppendU32(reply, code) || !reply.AddTail(text.c_str(), uint32_t(text.size() + 1)))
        return kErrOutOfMemory;
    zebutil::TrcMsgLn("F_GetErrText return");
    return 0;
}

uint32_t F_Reserved519(CGlbMem&, CGlbMem&) { return kNotSupported; }

uint32_t F_Reserved520(CGlbMem&, CGlbMem&) { return kNotSupported; }

uint32_t F_GetConstantValue(CGlbMem&, CGlbMem& reply)
{
    zebutil::TrcMsgLn("F_GetConstantValue");
    return AppendU32(reply, kConstantValue) ? 0 : kErrOutOfMemory;
}

uint32_t F_NoOperation(CGlbMem&, CGlbMem&)
{
    zebutil::TrcMsgLn("F_NoOperation");
    return 0;
}

void RegisterBasicHandlers(RequestDispatcher& dispatcher)
{
    dispatcher.Register(500, 8, F_GetErrText);
    dispatcher.Register(519, 0, F_Reserved519);
    dispatcher.Register(520, 0, F_Reserved520);
    dispatcher.Register(631, 0, F_GetConstantValue);
    dispatcher.Register(632, 0, F_NoOperation);
}

}  // namespace remote
