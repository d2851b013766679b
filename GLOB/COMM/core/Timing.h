#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <atomic>

// The library's clock and its long waits, in one place so that tests can
// replace the clock and lower the waits.
namespace comm {

using TickSource = DWORD (*)();

// Milliseconds, wrapping at 2^32: the platform's GetTickCount unless replaced.
ZEB_EXPORT DWORD Now();
// Replaces the clock; nullptr restores the platform's.
ZEB_EXPORT void SetTickSource(TickSource source);

// Ticks elapsed since start; the unsigned difference makes the wrap harmless.
inline DWORD Elapsed(DWORD start) { return Now() - start; }

struct Waits {
    std::atomic<DWORD> idleWakeMs{5000};      // an idle port thread wakes this often
    std::atomic<DWORD> sendDeadlineMs{60000}; // a job's request must be out by then
    std::atomic<DWORD> threadStopMs{120000};  // after this a stopping port thread is logged
};

ZEB_EXPORT Waits& LibraryWaits();

}  // namespace comm
