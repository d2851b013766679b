#pragma once

#include "COMM/core/CommTypes.h"

#include <chrono>
#include <cstddef>

namespace commsrv {

// Gives a load's memory back as the load ebbs, not only when the last
// client went (a shared application may stay) or at the next housekeeping:
// once half of a peak's calls have gone and no call went for a moment, so a
// crowd that leaves call by call costs one give-back, and a busy server's
// coming and going none (a give-back holds up every thread that allocates).
class CLoadEbb {
public:
    using Clock = std::chrono::steady_clock;

    // The server's calls now, at each round of its loop: true when the
    // memory is to be given back now.
    bool Calls(size_t count);
    // Milliseconds the loop may wait before a give-back that is owed: at most cap.
    DWORD WaitMs(DWORD cap) const;

private:
    Clock::time_point Due() const;

    size_t m_Peak = 0;
    size_t m_Last = 0;
    bool m_Owed = false;
    Clock::time_point m_LastFall{};
    Clock::time_point m_LastGiveBack{};
};

}  // namespace commsrv
