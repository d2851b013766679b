#include "PLATFORM/sync/GuiWait.h"

#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/Thread.h"

#include <mutex>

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

bool WaitServingGui(CEvent& event, const std::function<bool()>& giveUp, bool withInput)
{
    GuiWaitHandler handler;
    if (IsGuiThread()) {
        std::lock_guard guard(g_lock);
        handler = Handler();
    }
    if (!handler)
        return event.Wait(INFINITE) == WAIT_OBJECT_0;
    return handler(event, giveUp, withInput);
}

}  // namespace plat
