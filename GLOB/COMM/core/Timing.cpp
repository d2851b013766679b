/*
 * Reads the time through an atomically replaceable tick source and shares one set of waits,
 * created on first use.
 */
#include "COMM/core/Timing.h"

#include "PLATFORM/sync/Tick.h"

namespace comm {

namespace {
std::atomic<TickSource> g_source{nullptr};
}

DWORD Now()
{
    TickSource source = g_source.load();
    return source ? source() : GetTickCount();
}

void SetTickSource(TickSource source) { g_source.store(source); }

Waits& LibraryWaits()
{
    static Waits waits;
    return waits;
}

}  // namespace comm
