#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>

class CEvent;

namespace plat {

// How the GUI thread waits for an event that another thread sets (a device
// job's end): the user interface installs a wait that keeps its windows
// painted and its posted work served meanwhile. It returns true once the
// event is set (taking an auto-reset event's signal), false when giveUp said
// so first, ms milliseconds passed (INFINITE: never) or the thread's loops
// were told to end. withInput lets user input through, for a modal window of
// the waiting operation.
using GuiWaitHandler =
    std::function<bool(CEvent& event, const std::function<bool()>& giveUp, bool withInput, uint32_t ms)>;

// Null removes it: the GUI thread then blocks in its waits as any thread does.
ZEB_EXPORT void SetGuiWaitHandler(GuiWaitHandler handler);

// Whether WaitServingGui on this thread keeps the windows served (the GUI
// thread with a handler installed).
ZEB_EXPORT bool WaitsServeGui();

// Off the GUI thread, or without a handler, blocks until the event is set
// (or ms passed) and says whether it was; on the GUI thread, the handler's
// wait. A wait without input shows the wait cursor meanwhile: the user sees
// that the program works although it takes no input.
ZEB_EXPORT bool WaitServingGui(CEvent& event, const std::function<bool()>& giveUp, bool withInput,
                               uint32_t ms);
ZEB_EXPORT bool WaitServingGui(CEvent& event, const std::function<bool()>& giveUp, bool withInput);

// Waits at most ms (INFINITE: no bound) for the event; true once it is set.
// The windows are served while the GUI thread's loops run; off the GUI
// thread, or once its loops have ended, the rest is a plain wait.
ZEB_EXPORT bool WaitServingGuiFor(CEvent& event, uint32_t ms);

}  // namespace plat
