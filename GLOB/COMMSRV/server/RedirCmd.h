#pragma once

#include "COMM/core/CommTypes.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

class CGlbMem;
class CRedirConnection;

// The redirector server commands, as blocks {u16 0, u16 command, u32 n, n bytes}.
namespace commsrv {

class CSrvThread;

enum RedirCommand : WORD {
    kCmdOpenUserPort = 1,
    kCmdCloseUserPort = 3,
    kCmdKeepAlive = 5,
    kCmd16BitClient = 9,
};

// A command block, checked: each command's fields lie within it.
struct RedirCmd {
    WORD command = 0;
    std::string portText;  // command 1
    DWORD portId = 0;      // command 3
    bool force = false;    // command 3
};

// 0, 0xE0001 for a block that is malformed or too short for its command's
// fields, or 0xE00C8 for an unknown command.
DWORD ParseRedirCmd(std::span<const BYTE> block, RedirCmd& cmd);

// Executes one command (request id) of conn's client; reply gets the reply
// block when the command has reply data. 0xFFFFFFFE: answered later.
DWORD ExecRedirCmd(CSrvThread& thread, CRedirConnection* conn, WORD id, std::unique_ptr<CGlbMem> request,
                   std::unique_ptr<CGlbMem>& reply);

// The reply block of command 1 with the port's id.
DWORD OpenUserPortReply(DWORD portId, std::unique_ptr<CGlbMem>& reply);

}  // namespace commsrv
