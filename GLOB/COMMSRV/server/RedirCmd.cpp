/*
 * Checks the command blocks that clients send over their redirector connections and carries them
 * out on the server thread. ExecRedirCmd has ParseRedirCmd turn the block into a RedirCmd, then
 * hands the work to CSrvThread or its CRedirPorts. The result code goes back as the return value;
 * a reply block is made only for an opened port. When that port is still arming, the server thread
 * builds the same block later through OpenUserPortReply.
 */
#include "COMMSRV/server/RedirCmd.h"

#include "COMMSRV/server/LittleEndian.h"
#include "COMMSRV/server/RedirPorts.h"
#include "COMMSRV/server/SrvResults.h"
#include "COMMSRV/server/SrvThread.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>

using namespace comm;

namespace commsrv {

namespace {

constexpr size_t kBlockHead = 8;
constexpr size_t kRevokeFields = 5;   // u32 id and a flag byte, as the library sends them
constexpr size_t kRevokeFlagEnd = 8;  // a u32 flag, as the design read it, ends here

}  // namespace

DWORD ParseRedirCmd(std::span<const BYTE> block, RedirCmd& cmd)
{
    cmd = RedirCmd();
    // The size test comes first, so neither the subtraction can wrap nor Read32 run past the end.
    // A 13-byte block must state a length of 5.
    if (block.size() < kBlockHead || block.size() - kBlockHead != Read32(block.data() + 4))
        return kBadCommandBlock;
    cmd.command = Read16(block.data() + 2);
    const std::span<const BYTE> data = block.subspan(kBlockHead);
    switch (cmd.command) {
    case kCmdOpenUserPort: {
        const auto zero = std::find(data.begin(), data.end(), 0);
        // Without a terminator the name has no certain end; bytes after the first zero are
        // ignored.
        if (zero == data.end())
            return kBadCommandBlock;
        cmd.portText.assign(data.begin(), zero);
        return kOk;
    }
    case kCmdCloseUserPort: {
        if (data.size() < kRevokeFields)
            return kBadCommandBlock;
        cmd.portId = Read32(data.data());
        // Takes one to four flag bytes: 5 data bytes give one, 8 or more give four. The check
        // above keeps the subtraction from wrapping.
        const auto flag = data.subspan(4, std::min(data.size(), kRevokeFlagEnd) - 4);
        cmd.force = std::any_of(flag.begin(), flag.end(), [](BYTE b) { return b != 0; });
        return kOk;
    }
    case kCmdKeepAlive:
    case kCmd16BitClient:
        return kOk;
    default:
        return kRedirUnknownCommand;
    }
}

namespace {

DWORD MakeReply(WORD command, const BYTE* data, size_t length, std::unique_ptr<CGlbMem>& reply)
{
    const WORD code = WORD(command + 1);
    // Little-endian, with a single length byte, so data must stay below 256 bytes. An open reply
    // starts 0, 0, 2, 0, 4, 0, 0, 0.
    const BYTE head[kBlockHead] = {0, 0, BYTE(code), BYTE(code >> 8), BYTE(length), 0, 0, 0};
    auto block = std::make_unique<CGlbMem>();
    if (!block->AddTail(head, sizeof head) || !block->AddTail(data, DWORD(length))) {
        zebutil::LogErr("ExecRedirCmd - failed to prefix header.");
        return kOutOfMemory;
    }
    reply = std::move(block);
    return kOk;
}

}  // namespace

DWORD OpenUserPortReply(DWORD portId, std::unique_ptr<CGlbMem>& reply)
{
    BYTE data[4];
    Write32(data, portId);
    return MakeReply(kCmdOpenUserPort, data, sizeof data, reply);
}

DWORD ExecRedirCmd(CSrvThread& thread, CRedirConnection* conn, WORD id, std::unique_ptr<CGlbMem> request,
                   std::unique_ptr<CGlbMem>& reply)
{
    reply.reset();
    if (!request)
        return kNoRequestBlock;
    RedirCmd cmd;
    DWORD result = ParseRedirCmd(std::span<const BYTE>(request->GetPtr(), request->GetSize()), cmd);
    // The command holds its own copy of the text, so the block can go before the work starts.
    request.reset();
    if (result == kBadCommandBlock)
        zebutil::LogErr("ExecRedirCmd - invalid structure.");
    if (result != kOk)
        return result;
    switch (cmd.command) {
    case kCmdOpenUserPort: {
        DWORD portId = 0;
        result = thread.OpenUserPort(conn, id, cmd.portText, portId);
        // kReplyWhenArmed takes the failure path too: it is passed on with no reply block.
        return result == kOk ? OpenUserPortReply(portId, reply) : result;
    }
    case kCmdCloseUserPort:
        return thread.CloseUserPort(conn, cmd.portId, cmd.force);
    case kCmdKeepAlive:
        thread.Ports().IncreaseShutdownTimeout(conn);
        return kOk;
    case kCmd16BitClient:
        thread.Ports().Set16BitClient(conn);
        return kOk;
    }
    return kOk;
}

}  // namespace commsrv
