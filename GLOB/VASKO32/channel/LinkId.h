#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// A measurement id (type code in the upper 16 bits, index in the lower 16)
// packed into the form from which VkChannel::GetLinkID computes link ids:
// bits 25-31 the low 7 bits of a base number, bits 16-24 a sub-index, bits
// 4-7 and 2-3 two further small numbers, bit 0 set for type codes above 1000.
// A type code of no known kind gives only that bit.
ZEB_EXPORT uint32_t fnReMapID(uint32_t id);
