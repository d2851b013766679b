#pragma once

#include "VASKO32/value/VkRange.h"

#include <cstdint>
#include <string>

// What the indicator properties dialog says about a shown range (in the
// element's form) for a result-value type code: message 0 accepts it; the
// limits fill message 8062.
struct RangeVerdict {
    uint32_t messageId = 0;
    double lower = 0.0;
    double upper = 0.0;
};

RangeVerdict CheckShownRange(uint32_t typeCode, const VkRange& range);

// The text of a refusal, message 8062 filled with the limits.
std::string RangeMessage(const RangeVerdict& verdict);
