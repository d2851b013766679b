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

// The letter that tells which command an answer is to: the command's,
// whatever its case (the calibration answer keeps its upper-case letter).
BYTE CommandLetter(BYTE letter)
{
    return BYTE(std::tolower(letter));
}

}  // namespace

DWORD CKorQDevProtocol::CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                                 DWORD& outLength, uint64_t* callerValue)
{
    const auto* request = static_cast<const BYTE*>(payload);
    m_Expected = CheckedAnswerLetter(request, payloadLength);
    // The last request's answer may still come, after the line was quiet for
    // its idle time; it can come only before this one's.
    m_Owed = m_Answered ? 0 : m_Sent.load();
    m_Sent = request && payloadLength != 0 ? CommandLetter(request[0]) : 0;
    m_Answered = false;
    return CKorQASCIIExProtocol::CreateTg(deviceAddress, payload, payloadLength, out, outSize, outLength,
                                          callerValue);
}

DWORD CKorQDevProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    const DWORD result = CKorQASCIIExProtocol::CheckBuffer(data, length, order, callerValue);
    if (result != comm::kOk || order.action != TgOrder::kComplete || order.PayloadLength() == 0)
        return result;
    const BYTE letter = data[order.LeadingBytes()];
    const BYTE expected = m_Expected;
    const BYTE owed = m_Owed;
    if (expected && letter != expected) {
        zebutil::LogMsgLn("Device connection: answer \"%c\" is not the awaited \"%c\"; dropped as late.", letter,
                          expected);
    } else if (owed && CommandLetter(letter) == owed && owed != m_Sent) {
        zebutil::LogMsgLn("Device connection: answer \"%c\" is the one an ended exchange awaited; dropped as late.",
                          letter);
        m_Owed = 0;
    } else {
        m_Answered = true;
        return result;
    }
    order = TgOrder::DropLateAnswer(order.ConsumedBytes());
    return result;
}
