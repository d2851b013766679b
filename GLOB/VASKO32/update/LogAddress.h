#pragma once

#include <cinttypes>
#include <cstdint>

namespace vasko32::detail {

// Objects appear in log lines as their address in hex ("%" PRIxPTR).
inline uintptr_t LogAddress(const void* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

}  // namespace vasko32::detail
