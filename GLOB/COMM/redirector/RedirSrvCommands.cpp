// The commands a client sends to the communication server's application.
#include "COMM/config/PropertyMap.h"
#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirResults.h"
#include "WVS/log/Log.h"

#include <vector>

using namespace comm;

namespace {

// A reply to one of these commands that gets parsed carries the command's number plus one, so the
// odd numbers leave the even ones free: 1 is answered by 2.
constexpr WORD kCmdWaitForCall = 1;
constexpr WORD kCmdRevokeWait = 3;
constexpr WORD kCmdReportAlive = 5;
constexpr DWORD kBlockHead = 8;

DWORD Read32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

}  // namespace

// Builds one block: bytes 0 and 1 stay zero, the command is at 2, the parameter length at 4 and
// the parameters start at 8, with the low byte first in both numbers.
DWORD CRedirConnection::SendServerCommand(WORD command, const void* params, DWORD length, CommResTp& res)
{
    std::vector<BYTE> block(kBlockHead + length);
    block[2] = BYTE(command);
    block[3] = BYTE(command >> 8);
    for (int k = 0; k < 4; ++k)
        block[4 + k] = BYTE(length >> (8 * k));
    if (length != 0)
        std::copy_n(static_cast<const BYTE*>(params), length, block.data() + kBlockHead);
    return DoSWDevJob(block.data(), DWORD(block.size()), res, kServerCommandTimeout, nullptr, kServerTarget, 0, -1);
}

DWORD CRedirConnection::ParseRedirSrvResult(WORD replyCommand, const CommResTp& res, const BYTE*& params,
                                            DWORD& length)
{
    params = nullptr;
    length = 0;
    const uint64_t size = res.m_Reply.GetSize();
    const BYTE* block = res.m_Reply.GetPtr();
    // The size test comes first so that Read32 never reads past a short reply. The sum is made in
    // 64 bits: a stated length of 0xFFFFFFFF gives 4294967303, where 32 bits would wrap to 7.
    if (size < kBlockHead || size != kBlockHead + uint64_t(Read32(block + 4))) {
        zebutil::LogMsgLn(1, "CRedirConnection::ParseRedirSrvResult - invalid structure.");
        return kRedirMalformed;
    }
    if (WORD(block[2] | block[3] << 8) != replyCommand) {
        zebutil::LogMsgLn(1, "CRedirConnection::ParseRedirSrvResult - invalid result ID.");
        return kRedirMalformed;
    }
    // This points into the reply held by res, so params may be used only while res lives
    // unchanged.
    params = block + kBlockHead;
    length = DWORD(size - kBlockHead);
    return kOk;
}

DWORD CRedirConnection::RedirSrv_WaitForCall(const char* portName, const char* config, DWORD& waitId)
{
    std::string text;
    MergePortAndConfig(portName, config, text);
    if (text.empty())
        return kInvalidArgument;
    text.push_back('\0');
    CommResTp res;
    // The text goes out with two zero bytes at its end: "AB" has size 3 after the push_back, and
    // the one added here takes in the terminator of c_str().
    DWORD result = SendServerCommand(kCmdWaitForCall, text.c_str(), DWORD(text.size() + 1), res);
    if (result != kOk)
        return result;
    const BYTE* params = nullptr;
    DWORD length = 0;
    result = ParseRedirSrvResult(kCmdWaitForCall + 1, res, params, length);
    if (result != kOk)
        return result;
    if (length < 4)
        return kRedirMalformed;
    // Bytes after the first four are ignored.
    waitId = Read32(params);
    return kOk;
}

DWORD CRedirConnection::RedirSrv_RevokeWait(DWORD waitId, BYTE flag)
{
    const BYTE params[5] = {BYTE(waitId), BYTE(waitId >> 8), BYTE(waitId >> 16), BYTE(waitId >> 24), flag};
    CommResTp res;
    // The reply block is not parsed; the caller learns only the job's result.
    return SendServerCommand(kCmdRevokeWait, params, sizeof params, res);
}

DWORD CRedirConnection::RedirSrv_ReportAliveState()
{
    const BYTE params[1] = {0};
    CommResTp res;
    return SendServerCommand(kCmdReportAlive, params, sizeof params, res);
}
