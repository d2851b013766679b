/*
 * Tells the bound handler when a wait cursor begins and when it ends.
 */
#include "PLATFORM/dialogs/WaitCursor.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
plat::WaitCursorHandler g_handler;

void Notify(bool shown)
{
    // Copied under the lock but called outside it, so a handler can rebind or show another wait
    // cursor without deadlock.
    plat::WaitCursorHandler handler;
    {
        std::lock_guard guard(g_lock);
        handler = g_handler;
    }
    if (handler)
        handler(shown);
}

}  // namespace

CWaitCursor::CWaitCursor() { Notify(true); }

CWaitCursor::~CWaitCursor() { Notify(false); }

namespace plat {

WaitCursorHandler SetWaitCursorHandler(WaitCursorHandler handler)
{
    std::lock_guard guard(g_lock);
    return std::exchange(g_handler, std::move(handler));
}

}  // namespace plat
