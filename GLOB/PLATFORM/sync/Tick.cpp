/*
 * Reduces the monotonic clock to whole milliseconds, cut to 32 bits.
 */
#include "PLATFORM/sync/Tick.h"

#include <time.h>

uint32_t GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
