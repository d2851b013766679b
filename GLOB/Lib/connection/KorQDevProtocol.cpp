#include "Lib/connection/KorQDevProtocol.h"

#include "COMM/core/CommResults.h"
#include "WVS/log/Log.h"

#include <cctype>

namespace {

// Answers start with the request's letter in lower case; a file transfer is
// answered with "x" and its end with "a"; the calibration date keeps its "B".
bool Answers(BYTE asked, BYTE answer)
{
    if (asked == 'X')
        return answer == 'x' || answer == 'a';
    if (asked == 'B')
        return answer == 'B';
    return answer == std::tolower(asked);
}

}  // namespace

DWORD CKorQDevProtocol::CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                                 DWORD& outLength, uint64_t* callerValue)
{
    m_Asked = payload && payloadLength > 0 ? *static_cast<const BYTE*>(payload) : 0;
    return CKorQASCIIExProtocol::CreateTg(deviceAddress, payload, payloadLength, out, outSize, outLength,
                                          callerValue);
}

DWORD CKorQDevProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    const DWORD result = CKorQASCIIExProtocol::CheckBuffer(data, length, order, callerValue);
    const BYTE asked = m_Asked;
    if (result != comm::kOk || order.action != TgOrder::kComplete || !asked || order.PayloadLength() == 0 ||
        Answers(asked, data[order.LeadingBytes()]))
        return result;
    zebutil::LogMsgLn("Device connection: answer \"%c\" does not answer request \"%c\"; dropped as late.",
                      data[order.LeadingBytes()], asked);
    order = TgOrder::Drop(comm::kOk, order.ConsumedBytes());
    return result;
}
