#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/sync/MsUntil.h"

#include <chrono>

namespace commsrv {

// A failure that would repeat at once while the process is out of
// descriptors (a listening socket that stays readable, a port that cannot
// be made): the work pauses for a while, and the failure is logged once
// until the work succeeds again.
class CFailurePause {
public:
    using Clock = std::chrono::steady_clock;

    explicit CFailurePause(std::chrono::milliseconds pause) : m_Pause(pause) {}

    // Starts a pause; true for the first failure since the last success (the
    // one to log).
    bool Failed()
    {
        m_Until = Clock::now() + m_Pause;
        const bool first = !m_Failing;
        m_Failing = true;
        return first;
    }
    void Succeeded() { m_Failing = false; }
    // What made the work fail is gone: it may be tried again at once.
    void Resume() { m_Until = {}; }
    bool Paused() const { return Clock::now() < m_Until; }
    // Milliseconds a wait may last before the pause ends: at most cap.
    DWORD WaitMs(DWORD cap) const { return Paused() ? plat::MsUntil(m_Until, cap) : cap; }

private:
    const std::chrono::milliseconds m_Pause;
    Clock::time_point m_Until{};
    bool m_Failing = false;
};

}  // namespace commsrv
