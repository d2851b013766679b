#pragma once

#include <cstdint>

// A measurement id: the type code in the upper 16 bits, the index in the lower
// 16. A type code above kVariantOffset is the code of a variant: the plain code
// plus the offset. Where 1000 itself belongs is each user's rule.
namespace vasko32 {

inline constexpr uint32_t kVariantOffset = 1000;

constexpr uint32_t TypeCode(uint32_t id)
{
    return id >> 16;
}

constexpr uint32_t TypeIndex(uint32_t id)
{
    return id & 0xFFFF;
}

}  // namespace vasko32
