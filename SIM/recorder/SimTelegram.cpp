/*
 * Builds and recognises the device telegrams that the simulated recorder exchanges. Frame puts the
 * checksum over address and payload and wraps both in STX and ETX; ParseTelegram undoes this on a
 * buffer that may hold noise or an incomplete telegram. Nothing is kept between calls: the caller
 * removes the bytes the result reports and calls again.
 */
#include "SIM/recorder/SimTelegram.h"

#include <cstdio>

namespace sim {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The caller makes sure that s reaches from + count; there is no bounds check here.
bool AllDigitsAt(const std::string& s, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

}  // namespace

std::string Checksum(const std::string& bytes)
{
    unsigned sum = 0;
    // Read as unsigned, so bytes from 0x80 up add to the sum instead of lowering it.
    for (unsigned char c : bytes)
        sum += c;
    char text[4];
    std::snprintf(text, sizeof text, "%03u", sum % 256);
    return text;
}

std::string Frame(int address, const std::string& payload)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", address & 0xFF);
    // Address 5 with payload "b00000" gives the body "05b00000"; its bytes sum to 439, and 439 -
    // 256 = 183 is the checksum.
    const std::string body = hex + payload;
    return kStx + body + Checksum(body) + kEtx;
}

ParsedTelegram ParseTelegram(const std::string& buffer, int lengthDigits)
{
    ParsedTelegram t;
    const size_t stx = buffer.find(kStx);
    if (stx == std::string::npos) {  // nothing to keep
        t.begin = buffer.size();
        return t;
    }
    t.begin = stx;
    const std::string s = buffer.substr(stx);
    const size_t digits = size_t(lengthDigits);
    // Gives up only the STX, so that a real telegram starting inside the false one is still found
    // on the next call.
    auto invalid = [&] {
        t.verdict = ParsedTelegram::kInvalid;
        t.consumed = stx + 1;
        return t;
    };
    // STX, address, two command characters, length digits.
    const size_t head = 5 + digits;
    if (s.size() < head)
        return t;
    const int hi = HexValue(s[1]), lo = HexValue(s[2]);
    if (hi < 0 || lo < 0 || !AllDigitsAt(s, 5, digits))
        return invalid();
    const size_t dataLength = std::stoul(s.substr(5, digits));
    // With four length digits and length 0, head and checksumAt are both 9 and the telegram is
    // complete at 13 bytes.
    const size_t checksumAt = head + dataLength;
    if (s.size() < checksumAt + 4)
        return t;
    const std::string expected = Checksum(s.substr(1, checksumAt - 1));
    for (size_t i = 0; i < 3; ++i) {
        const char got = s[checksumAt + i];
        // A space passes where a zero is due, so " 97" is accepted for "097".
        if (got != expected[i] && !(got == ' ' && expected[i] == '0'))
            return invalid();
    }
    if (s[checksumAt + 3] != kEtx)
        return invalid();
    t.verdict = ParsedTelegram::kComplete;
    t.address = hi * 16 + lo;
    t.payload = s.substr(3, checksumAt - 3);
    t.consumed = stx + checksumAt + 4;
    return t;
}

}  // namespace sim
