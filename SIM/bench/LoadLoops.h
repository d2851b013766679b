#pragma once

// The loops of a load, each on a thread of its own, that wait for the times
// of their schedule and end together.

#include "PLATFORM/sync/Event.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace sim {

class LoadLoops {
public:
    using Clock = std::chrono::steady_clock;

    LoadLoops() = default;
    ~LoadLoops();
    LoadLoops(const LoadLoops&) = delete;
    LoadLoops& operator=(const LoadLoops&) = delete;

    void Add(std::function<void()> loop);
    // Waits until at; false when the loops are to end first.
    bool WaitUntil(Clock::time_point at);
    // Ends the loops and waits for them.
    void Stop();

private:
    CEvent m_stop{false, true};
    std::vector<std::thread> m_threads;
};

}  // namespace sim
