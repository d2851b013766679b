#pragma once

#include <cstddef>
#include <string>

// The recorder's own framing of device telegrams: STX, two hex address
// digits, payload, three decimal checksum digits, ETX. Written apart from the
// communication library so that each checks the other.
namespace sim {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// Sum of the bytes, modulo 256, as three decimal digits.
std::string Checksum(const std::string& bytes);

// The whole telegram for a payload.
std::string Frame(int address, const std::string& payload);

struct ParsedTelegram {
    enum Verdict { kNeedMore, kInvalid, kComplete } verdict = kNeedMore;
    size_t begin = 0;     // offset of the STX (the buffer's size when there is none)
    size_t consumed = 0;  // bytes through the trailer (complete) or the STX (invalid)
    int address = 0;
    std::string payload;
};

// Looks for the first telegram in buffer; lengthDigits is the width of the
// payload's length field (4, or 3 for the older form).
ParsedTelegram ParseTelegram(const std::string& buffer, int lengthDigits);

}  // namespace sim
