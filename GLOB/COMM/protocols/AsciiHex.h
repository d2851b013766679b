#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <cstddef>

// ASCII-hex as the window protocols write it: two characters a byte, high
// nibble first, upper case; multi-byte fields most significant byte first.
// Reading takes lower case too.
namespace comm::hex {

ZEB_EXPORT void WriteBytes(const BYTE* data, size_t n, BYTE* out);
// A field of `chars` characters (at most 8).
ZEB_EXPORT void WriteField(DWORD value, int chars, BYTE* out);
// False when a character is no hex digit.
ZEB_EXPORT bool ReadField(const BYTE* in, int chars, DWORD& value);
// -1 for a character that is no hex digit.
ZEB_EXPORT int Nibble(BYTE c);
// A CRC as four characters, least significant nibble first.
ZEB_EXPORT void WriteCrcLowFirst(WORD crc, BYTE* out);
ZEB_EXPORT bool ReadCrcLowFirst(const BYTE* in, WORD& crc);

}  // namespace comm::hex
