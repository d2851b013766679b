/*
 * Lets one thread at a time hold a device's turn and, with it, the turn of the line the device
 * shares. A take gets the own turn first, then the line's with m_lock released; a give frees them
 * in the same order. Waiters list their own events, are all woken by a give or by EndWaits, and
 * look again under m_lock, so no order among them is kept.
 */
#include "Lib/connection/DeviceTurn.h"

#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/GuiWait.h"
#include "PLATFORM/sync/MsUntil.h"
#include "PLATFORM/sync/Thread.h"

#include <algorithm>
#include <chrono>
#include <system_error>

DeviceTurn::DeviceTurn() = default;

DeviceTurn::~DeviceTurn() = default;

uint32_t DeviceTurn::WaitMsOnThisThread() { return plat::IsGuiThread() ? kGuiWaitMs : kWaitMs; }

bool DeviceTurn::Take(uint32_t ms, const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers both turns, so the wait for the line gets only what the own turn left of
    // ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_lock);
    // A nested take only counts up: it takes no line again and looks at neither the stop nor the
    // end.
    if (m_holder == std::this_thread::get_id()) {
        ++m_depth;
        return true;
    }
    if (!TakeOwn(lock, ms, deadline, stop))
        return false;
    std::shared_ptr<DeviceTurn> line = m_line;
    if (!line)
        return true;
    // Held meanwhile: the device's other callers see its exchange running.
    lock.unlock();
    if (!line->Take(ms == INFINITE ? INFINITE : plat::MsUntil(deadline, ms), stop)) {
        // Without the line the own turn must go back too; m_heldLine is still empty here, so Give
        // leaves the line alone.
        Give();
        return false;
    }
    lock.lock();
    m_heldLine = std::move(line);
    return true;
}

bool DeviceTurn::TakeOwn(std::unique_lock<std::mutex>& lock, uint32_t ms,
                         std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    const auto givenUp = [&] {
        return m_ended || (stop && *stop) || (ms != INFINITE && Clock::now() >= deadline);
    };
    std::unique_ptr<CEvent> given;  // made once this thread has to wait
    // An ended turn enters the loop even when it is free, so that givenUp refuses it.
    while (m_holder != std::thread::id() || m_ended) {
        if (givenUp())
            return false;
        try {
            if (!given) given = std::make_unique<CEvent>(false, false);
        } catch (const std::system_error&) {
            // No descriptor left: the wait looks again after each step.
        }
        if (given)
            m_waiters.push_back(given.get());
        // The event is listed before the lock goes, so a give in between sets it and is not
        // missed.
        lock.unlock();
        bool served = true;
        if (given && plat::WaitsServeGui()) {
            // The windows stay painted until the holder's sequence ends
            // within its own time-outs, the bound passes or the program ends.
            served = plat::WaitServingGui(*given, givenUp, false);
        } else if (given) {
            // Nothing here sets the event when *stop turns true, so the wait runs in short steps.
            given->Wait(ms == INFINITE ? kStopStepMs : plat::MsUntil(deadline, kStopStepMs));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopStepMs));
        }
        lock.lock();
        // The event dies with this call, so its pointer must leave the list under the lock before
        // a return.
        std::erase(m_waiters, given.get());
        // The GUI thread's loops were told to end.
        if (!served)
            return false;
    }
    m_holder = std::this_thread::get_id();
    m_depth = 1;
    return true;
}

void DeviceTurn::Give()
{
    std::shared_ptr<DeviceTurn> line;
    {
        std::lock_guard lock(m_lock);
        if (--m_depth > 0)
            return;
        m_holder = std::thread::id();
        // Moved out under the lock, before another thread can become holder. SetLine may have
        // changed m_line since the take, so m_line is not what is given back.
        line = std::move(m_heldLine);
        WakeWaiters();
    }
    if (line)
        line->Give();
}

bool DeviceTurn::Held() const
{
    std::lock_guard lock(m_lock);
    return m_holder != std::thread::id();
}

void DeviceTurn::EndWaits()
{
    std::shared_ptr<DeviceTurn> line;
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        WakeWaiters();
        line = m_line;
    }
    // A holder may wait for the line.
    if (line)
        line->EndWaits();
}

void DeviceTurn::SetLine(std::shared_ptr<DeviceTurn> line)
{
    std::lock_guard lock(m_lock);
    m_line = std::move(line);
}

std::shared_ptr<DeviceTurn> DeviceTurn::Line() const
{
    std::lock_guard lock(m_lock);
    return m_line;
}

void DeviceTurn::WakeWaiters()
{
    for (CEvent* waiter : m_waiters)
        waiter->SetEvent();
}
