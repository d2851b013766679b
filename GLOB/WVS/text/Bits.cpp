/*
 * Counts set bits with std::popcount and gets the clear ones by subtracting that from the width.
 */
#include "WVS/text/Bits.h"

#include <bit>

uint8_t NrOfBitsSet(uint32_t value) { return uint8_t(std::popcount(value)); }

uint8_t NrOfBitsReset(uint8_t value) { return uint8_t(8 - std::popcount(value)); }

uint8_t NrOfBitsReset(uint16_t value) { return uint8_t(16 - std::popcount(value)); }

uint8_t NrOfBitsReset(uint32_t value) { return uint8_t(32 - std::popcount(value)); }
