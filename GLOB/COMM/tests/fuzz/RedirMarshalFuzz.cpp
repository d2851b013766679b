// Marshalled device jobs and replies and server command replies from a peer:
// lengths that do not add up are refused, and what is accepted lies inside
// the buffer. Carried files go to a temporary folder of the run.

#include "COMM/jobs/CommRes.h"
#include "COMM/redirector/RPCMarshal.h"
#include "COMM/redirector/RedirConnection.h"
#include "PLATFORM/testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    static const bool inFolder = ::setenv("TMPDIR", folder.Path().c_str(), 1) == 0;
    (void)inFolder;

    CGlbMem request;
    if (!request.AddTail(data, uint32_t(size)))
        return 0;
    BYTE* body = nullptr;
    DWORD length = 0;
    std::string file;
    CommResTp res;
    DWORD timeout = 0;
    BYTE flags = 0;
    if (redir::UnmarshalReq(request, body, length, file, res, timeout, flags) == 0) {
        if (body && (body < request.GetPtr() || body + length > request.GetPtr() + request.GetSize()))
            __builtin_trap();
        if (!file.empty())
            std::remove(file.c_str());
    }

    CGlbMem reply;
    if (!reply.AddTail(data, uint32_t(size)))
        return 0;
    CommResTp done;
    if (redir::UnmarshalReply(reply, done) == 0) {
        if (done.m_Reply.GetSize() > size)
            __builtin_trap();
        if (!done.m_Text.empty())
            std::remove(done.m_Text.c_str());
    }

    CommResTp command;
    command.m_Reply.AddTail(data, uint32_t(size));
    const BYTE* params = nullptr;
    DWORD paramLength = 0;
    if (CRedirConnection::ParseRedirSrvResult(2, command, params, paramLength) == 0 &&
        params + paramLength != command.m_Reply.GetPtr() + command.m_Reply.GetSize())
        __builtin_trap();
    return 0;
}
