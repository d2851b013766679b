/*
 * Gives the transfer and clock commands their pause and tick count, each through a replaceable
 * function. An empty function means the platform's own, so setting one restores it.
 */
#include "KORPROJECT/project/TransferTiming.h"

#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/GuiWait.h"
#include "PLATFORM/sync/Tick.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace nvproject {
namespace {

// Set and used on the GUI thread only.
std::function<void(uint32_t)>& PauseFn()
{
    static std::function<void(uint32_t)> pause;
    return pause;
}

std::function<uint32_t()>& TickFn()
{
    static std::function<uint32_t()> tick;
    return tick;
}

}  // namespace

void Pause(uint32_t ms)
{
    if (PauseFn()) {
        PauseFn()(ms);
        return;
    }
    try {
        // The windows are served meanwhile.
        CEvent never(false, true);
        // Nobody sets this event, so the wait ends by its timeout.
        plat::WaitServingGuiFor(never, ms);
    } catch (const std::system_error&) {
        // If the event or the wait fails, the thread still pauses, but without serving windows.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

uint32_t TickCount() { return TickFn() ? TickFn()() : ::GetTickCount(); }

void SetPause(std::function<void(uint32_t ms)> pause) { PauseFn() = std::move(pause); }

void SetTickCount(std::function<uint32_t()> tick) { TickFn() = std::move(tick); }

}  // namespace nvproject
