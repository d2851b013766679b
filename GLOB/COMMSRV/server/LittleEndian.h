#pragma once

#include "COMM/core/CommTypes.h"

// Fields of the server's little-endian blocks.
namespace commsrv {

inline WORD Read16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
inline DWORD Read32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
inline void Write32(BYTE* p, DWORD v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = BYTE(v >> (8 * k));
}

}  // namespace commsrv
