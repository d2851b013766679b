/*
 * Checks and builds the ASCII telegram around one shared byte sum. Checking walks forward from the
 * STX through address, length field and checksum, each step needing the positions found before it.
 * Writing lays down address and payload first, because the checksum digits are computed from those
 * bytes in the output buffer.
 */
#include "COMM/protocols/AsciiTelegram.h"

#include "COMM/protocols/AsciiHex.h"
#include "WVS/log/Log.h"

#include <cstring>

namespace comm::ascii {

namespace {

BYTE DigitToChar(unsigned digit)
{
    if (digit > 9) {
        zebutil::LogMsgLn("CASCIIProt::DigitToChar - Illegal Digit");
        return 0;
    }
    return BYTE('0' + digit);
}

BYTE HexDigitToChar(unsigned digit)
{
    if (digit > 15) {
        zebutil::LogMsgLn("CASCIIProt::HexDigitToChar - Illegal Digit");
        return 0;
    }
    return BYTE(digit < 10 ? '0' + digit : 'A' + digit - 10);
}

BYTE Sum(const BYTE* data, DWORD length)
{
    unsigned sum = 0;
    for (DWORD i = 0; i < length; ++i)
        sum += data[i];
    return BYTE(sum);
}

}  // namespace

TgCheck ChkTgIntern(const BYTE* data, DWORD length, DWORD digits)
{
    TgCheck check;
    // The shortest telegram has no data: with three length digits, 12 bytes including the ETX.
    if (length < digits + 9)
        return check;
    check.state = kInvalid;
    const int hi = hex::Nibble(data[1]), lo = hex::Nibble(data[2]);
    if (data[0] != kStx || hi < 0 || lo < 0)
        return check;
    DWORD dataLength = 0;
    for (DWORD i = 0; i < digits; ++i) {
        const BYTE c = data[5 + i];
        if (c < '0' || c > '9')
            return check;
        dataLength = dataLength * 10 + DWORD(c - '0');
    }
    check.address = hi * 16 + lo;
    check.command = data[3];
    // Index of the first checksum digit; a length field of 010 with three digits gives 3 + 10 + 5
    // = 18, so the payload from index 3 on has 15 bytes.
    const DWORD e = digits + dataLength + 5;
    if (length < e + 3) {
        check.state = kIncomplete;
        return check;
    }
    check.payloadLength = digits + dataLength + 2;
    check.trailerLength = 3;
    const unsigned sum = Sum(data + 1, e - 1);
    const BYTE expected[3] = {DigitToChar(sum / 100), DigitToChar(sum / 10 % 10), DigitToChar(sum % 10)};
    for (DWORD i = 0; i < 3; ++i) {
        const BYTE got = data[e + i];
        // Blanks pass where a zero belongs, so a sum of 7 may arrive as 007 or as two blanks and a
        // 7.
        if (got != expected[i] && !(got == ' ' && expected[i] == '0')) {
            check.checksumError = true;
            return check;
        }
    }
    if (length < e + 4) {
        check.state = kIncomplete;
        return check;
    }
    if (data[e + 3] == kEtx)
        check.trailerLength = 4;
    check.state = kComplete;
    return check;
}

void WriteTelegram(int address, const BYTE* payload, DWORD length, BYTE* out)
{
    out[0] = kStx;
    out[1] = HexDigitToChar((address >> 4) & 0xF);
    out[2] = HexDigitToChar(address & 0xF);
    std::memcpy(out + kPayloadOffset, payload, length);
    // The sum wraps at 256, so three digits suffice; the STX stays out of it.
    const unsigned sum = Sum(out + 1, length + 2);
    BYTE* trailer = out + kPayloadOffset + length;
    trailer[0] = DigitToChar(sum / 100);
    trailer[1] = DigitToChar(sum / 10 % 10);
    trailer[2] = DigitToChar(sum % 10);
    trailer[3] = kEtx;
}

}  // namespace comm::ascii
