#pragma once

#include <cstdint>
#include <functional>

// The pause and the tick count of the master's transfer and clock commands,
// replaceable so that tests need not wait.
namespace nvproject {

// Waits that many milliseconds, the windows served on the GUI thread (the
// replacement's call instead).
void Pause(uint32_t ms);
// The platform's 32-bit tick, or the replacement's answer.
uint32_t TickCount();

// An empty function restores the platform's.
void SetPause(std::function<void(uint32_t ms)> pause);
void SetTickCount(std::function<uint32_t()> tick);

}  // namespace nvproject
