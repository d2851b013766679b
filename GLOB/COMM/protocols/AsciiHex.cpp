/*
 * Converts bytes, numbers and CRCs to and from hex characters. The writers share one digit table,
 * the readers share Nibble and stop at the first bad character; the caller provides the room.
 */
#include "COMM/protocols/AsciiHex.h"

namespace comm::hex {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

int Nibble(BYTE c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void WriteBytes(const BYTE* data, size_t n, BYTE* out)
{
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = BYTE(kDigits[data[i] >> 4]);
        out[2 * i + 1] = BYTE(kDigits[data[i] & 0xF]);
    }
}

void WriteField(DWORD value, int chars, BYTE* out)
{
    // Filled from the right: 0x1A in 4 characters gives "001A". Digits that do not fit are lost at
    // the front.
    for (int i = chars - 1; i >= 0; --i, value >>= 4)
        out[i] = BYTE(kDigits[value & 0xF]);
}

bool ReadField(const BYTE* in, int chars, DWORD& value)
{
    value = 0;
    for (int i = 0; i < chars; ++i) {
        const int n = Nibble(in[i]);
        if (n < 0)
            return false;
        value = value << 4 | DWORD(n);
    }
    return true;
}

void WriteCrcLowFirst(WORD crc, BYTE* out)
{
    // Low nibble first: 0x1234 is written "4321", and ReadCrcLowFirst shifts each digit back to
    // its place.
    for (int i = 0; i < 4; ++i)
        out[i] = BYTE(kDigits[(crc >> (4 * i)) & 0xF]);
}

bool ReadCrcLowFirst(const BYTE* in, WORD& crc)
{
    crc = 0;
    for (int i = 0; i < 4; ++i) {
        const int n = Nibble(in[i]);
        if (n < 0)
            return false;
        crc = WORD(crc | n << (4 * i));
    }
    return true;
}

}  // namespace comm::hex
