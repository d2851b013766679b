/*
 * Runs loops on threads of their own, with one event as both their timer and their stop signal.
 */
#include "SIM/bench/LoadLoops.h"

#include <algorithm>

namespace sim {

LoadLoops::~LoadLoops()
{
    Stop();
}

void LoadLoops::Add(std::function<void()> loop)
{
    m_threads.emplace_back(std::move(loop));
}

bool LoadLoops::WaitUntil(Clock::time_point at)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()).count();
    // A past time must give 0: -5 cast to uint32_t would wait about 49 days.
    return m_stop.Wait(uint32_t(std::max<long long>(left, 0))) == WAIT_TIMEOUT;
}

void LoadLoops::Stop()
{
    m_stop.SetEvent();
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

}  // namespace sim
