#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/sync/Event.h"

#include <cstdint>
#include <functional>

namespace plat {

// The GUI thread's wait for another thread's event, in an event loop of its
// own (a plat::GuiWaitHandler): windows repaint, posted work and descriptor
// notifiers are served; user input stays queued unless withInput; timers
// wait for the end, and the window system's close of a window is refused
// meanwhile, since their handlers may start, free or close what the waiting
// operation uses. giveUp is asked whenever the loop has served something,
// and at least every 100 ms. It ends unset after ms milliseconds (INFINITE:
// never).
ZEB_EXPORT bool WaitInEventLoop(CEvent& event, const std::function<bool()>& giveUp, bool withInput,
                                uint32_t ms = INFINITE);

}  // namespace plat
