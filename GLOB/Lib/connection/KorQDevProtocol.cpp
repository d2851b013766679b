#include "Lib/connection/KorQDevProtocol.h"

#include "COMM/core/CommResults.h"
#include "WVS/log/Log.h"

#include <cctype>

namespace {

// The first letter of the answer to a request whose answer is checked, 0 for
// the others: "g", "e", "x" for a file request ("xF", "xD" or "xE"), "a" for
// a file's end. A file block ("XD") is checked for the device address only.
BYTE CheckedAnswerLetter(const BYTE* payload, DWORD length)
{
    if (!payload || length < 2)
        return 0;
    const BYTE command = payload[0];
    const BYTE second = payload[1];
    if ((command == 'G' || command == 'E') && second == '0')
        return BYTE(std::tolower(command));
    if (command == 'X' && (second == 'S' || second == 'R'))
        return 'x';
    if (command == 'X' && second == 'E')
        return 'a';
    return 0;
}

}  // namespace

DWORD CKorQDevProtocol::CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                                 DWORD& outLength, uint64_t* callerValue)
{
    m_Expected = CheckedAnswerLetter(static_cast<const BYTE*>(payload), payloadLength);
    return CKorQASCIIExProtocol::CreateTg(deviceAddress, payload, payloadLength, out, outSize, outLength,
                                          callerValue);
}

DWORD CKorQDevProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    const DWORD result = CKorQASCIIExProtocol::CheckBuffer(data, length, order, callerValue);
    const BYTE expected = m_Expected;
    if (result != comm::kOk || order.action != TgOrder::kComplete || !expected || order.PayloadLength() == 0 ||
        data[order.LeadingBytes()] == expected)
        return result;
    zebutil::LogMsgLn("Device connection: answer \"%c\" is not the awaited \"%c\"; dropped as late.",
                      data[order.LeadingBytes()], expected);
    order = TgOrder::Drop(comm::kOk, order.ConsumedBytes());
    return result;
}
