#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <cstddef>

namespace comm {

// CRC-16/KERMIT: polynomial 0x1021 bit-reflected (0x8408), initial value 0, no
// final XOR; 0x2189 over "123456789". Telegrams store it low byte first.
ZEB_EXPORT WORD Crc16Kermit(const BYTE* data, size_t length);

}  // namespace comm
