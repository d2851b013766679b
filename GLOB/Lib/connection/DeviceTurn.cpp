#include "Lib/connection/DeviceTurn.h"

#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/GuiWait.h"

#include <algorithm>
#include <chrono>
#include <system_error>

DeviceTurn::DeviceTurn() = default;

DeviceTurn::~DeviceTurn() = default;

bool DeviceTurn::Take(uint32_t ms, const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    const std::thread::id self = std::this_thread::get_id();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    const auto givenUp = [&] { return (stop && *stop) || (ms != INFINITE && Clock::now() >= deadline); };
    std::unique_lock lock(m_lock);
    if (m_holder == self) {
        ++m_depth;
        return true;
    }
    while (m_holder != std::thread::id()) {
        if (givenUp())
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const uint32_t step = ms == INFINITE ? kStopStepMs : uint32_t(std::min<int64_t>(left, kStopStepMs));
        std::shared_ptr<CEvent> given;
        try {
            if (!m_given) m_given = std::make_shared<CEvent>(false, false);
            given = m_given;
        } catch (const std::system_error&) {
            // No descriptor left: the wait looks again after each step.
        }
        ++m_waiting;
        lock.unlock();
        bool loopsEnded = false;
        if (given && plat::WaitsServeGui()) {
            // The windows stay painted until the holder's sequence ends
            // within its own time-outs, or the program ends.
            loopsEnded = !plat::WaitServingGui(*given, givenUp, false) && !givenUp();
        } else if (given) {
            given->Wait(step);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        }
        lock.lock();
        if (--m_waiting == 0)
            m_given.reset();
        if (loopsEnded)
            return false;
    }
    m_holder = self;
    m_depth = 1;
    return true;
}

void DeviceTurn::Give()
{
    std::lock_guard lock(m_lock);
    if (--m_depth > 0)
        return;
    m_holder = std::thread::id();
    if (m_given)
        m_given->SetEvent();
}

bool DeviceTurn::Held() const
{
    std::lock_guard lock(m_lock);
    return m_holder != std::thread::id();
}
