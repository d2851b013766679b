/*
 * Sends a wait on an event to an installed handler when the caller is the GUI thread, and to a
 * plain blocking wait otherwise. One handler serves the whole process, and g_lock guards its
 * replacement and its reading. The timed form tries the handler first, then spends what is left of
 * its time in a plain wait.
 */
#include "PLATFORM/sync/GuiWait.h"

#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/MsUntil.h"
#include "PLATFORM/sync/Thread.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace plat {

namespace {

std::mutex g_lock;

GuiWaitHandler& Handler()
{
    static GuiWaitHandler handler;
    return handler;
}

}  // namespace

void SetGuiWaitHandler(GuiWaitHandler handler)
{
    std::lock_guard guard(g_lock);
    Handler() = std::move(handler);
}

bool WaitsServeGui()
{
    if (!IsGuiThread()) return false;
    std::lock_guard guard(g_lock);
    return bool(Handler());
}

bool WaitServingGui(CEvent& event, const std::function<bool()>& giveUp, bool withInput, uint32_t ms)
{
    GuiWaitHandler handler;
    if (IsGuiThread()) {
        std::lock_guard guard(g_lock);
        // Copied so that g_lock is free while the handler runs; a nested wait from inside it would
        // otherwise deadlock.
        handler = Handler();
    }
    if (!handler)
        return event.Wait(ms) == WAIT_OBJECT_0;
    // A window of the operation that takes input (a progress window) is its own sign of work.
    std::optional<CWaitCursor> cursor;
    if (!withInput)
        cursor.emplace();
    return handler(event, giveUp, withInput, ms);
}

bool WaitServingGui(CEvent& event, const std::function<bool()>& giveUp, bool withInput)
{
    return WaitServingGui(event, giveUp, withInput, INFINITE);
}

bool WaitServingGuiFor(CEvent& event, uint32_t ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    const auto passed = [&] { return ms != INFINITE && Clock::now() >= deadline; };
    if (WaitsServeGui() && WaitServingGui(event, passed, false))
        return true;
    if (ms == INFINITE)
        return event.Wait(INFINITE) == WAIT_OBJECT_0;
    // If ms is 200 and the handler gives up after 50, about 150 remain here.
    return event.Wait(MsUntil(deadline, ms)) == WAIT_OBJECT_0;
}

}  // namespace plat
