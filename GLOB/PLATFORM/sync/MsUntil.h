#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace plat {

// Milliseconds a wait may last before a point of the steady clock: rounded
// up, so the wait does not wake just before it; 0 once it passed; at most cap.
inline uint32_t MsUntil(std::chrono::steady_clock::time_point when, uint32_t cap)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
    return uint32_t(std::clamp<int64_t>(left, 0, cap));
}

}  // namespace plat
