#pragma once

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirResults.h"

// Result codes the server gives beside the library's own.
namespace commsrv {

constexpr DWORD kNoRequestBlock = comm::kInvalidArgument;       // 2
constexpr DWORD kBadCommandBlock = comm::kRedirMalformed;       // 0xE0001
constexpr DWORD kWaitNotArmed = 0xE00C9;                        // no wait within 20000 ms
// Not sent: the command is answered once its port's wait is armed.
constexpr DWORD kReplyWhenArmed = 0xFFFFFFFE;
constexpr DWORD kNotAPortOrConnection = 5;                      // the id names the other kind
constexpr DWORD kNoSuchPortId = comm::kUnknownPortClass;        // 0x10003
constexpr DWORD kNoSuchConnectionId = 0x1000C;
constexpr DWORD kBadCopyDataRequest = 0xF1005;
constexpr DWORD kNoSuchJob = comm::kCannotCancel;               // 0x10014

// A call whose caller went before the server set it up (a reset while it
// waited in the listening queue): its line failed, not the server.
constexpr bool CallerWentFirst(DWORD code)
{
    return code == comm::kPortNotOpen || code == comm::kLineBroken;
}

}  // namespace commsrv
