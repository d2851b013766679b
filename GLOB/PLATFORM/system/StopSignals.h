#pragma once

#include "PLATFORM/Export.h"

namespace plat {

// SIGTERM and SIGINT as a readable descriptor, so that a program's main
// thread waits for them together with its events. Make it before any thread
// starts: the signals are blocked from then on (also after it is gone), and
// threads inherit that.
class ZEB_EXPORT StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal is pending; -1 when it could not be made.
    int Fd() const { return m_fd; }
    // The pending signal's number, taken; 0 when none waits.
    int Take();

private:
    int m_fd = -1;
};

// A peer that goes away gives an error code, never SIGPIPE.
ZEB_EXPORT void IgnoreBrokenPipe();

}  // namespace plat
