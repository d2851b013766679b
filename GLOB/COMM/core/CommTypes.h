#pragma once

#include <cstdint>

// The 8-, 16- and 32-bit words of the library's interface (32 bits as on the
// original platform, wherever they sit in records, telegrams and codes).
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
