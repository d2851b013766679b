/*
 * Declares bit counters; the argument's type picks the width in which NrOfBitsReset counts.
 */
#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

ZEB_EXPORT uint8_t NrOfBitsSet(uint32_t value);
// The 0 bits in 8, 16 or 32 bits.
ZEB_EXPORT uint8_t NrOfBitsReset(uint8_t value);
ZEB_EXPORT uint8_t NrOfBitsReset(uint16_t value);
ZEB_EXPORT uint8_t NrOfBitsReset(uint32_t value);
