#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <cstdint>

namespace zebutil {

// Scrambles or descrambles (the same operation) the combined error-text file:
// every byte, from the first, is XORed with the low byte of the next state of
// a linear congruential generator seeded with 8627.
ZEB_EXPORT void ApplyErrTextKey(uint8_t* data, size_t size);

}  // namespace zebutil
