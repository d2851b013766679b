/*
 * Answers "now" from a process-wide replaceable clock guarded by a mutex, and splits a time into
 * local calendar fields.
 */
#include "PLATFORM/time/Clock.h"

#include <mutex>
#include <time.h>

namespace plat {
namespace {

std::mutex g_clockMutex;
std::function<std::time_t()> g_clock;

}  // namespace

std::time_t Now()
{
    std::function<std::time_t()> clock;
    {
        // Only the copy happens under the lock; the clock runs after it is released, so it may
        // call SetClock itself without a deadlock.
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : std::time(nullptr);
}

void SetClock(std::function<std::time_t()> clock)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

CivilTime LocalCivil(std::time_t time)
{
    struct tm fields {};
    if (!localtime_r(&time, &fields))
        return CivilFromSeconds(static_cast<int64_t>(time));
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

}  // namespace plat
