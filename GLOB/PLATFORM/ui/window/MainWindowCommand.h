#pragma once

#include "PLATFORM/Export.h"

#include <functional>

// Commands that windows send to the application's main window (a frame tells
// it when it opens and closes). Each program binds the callback to a signal of
// its main window; tests bind a recorder. Delivery is synchronous: the caller
// waits until the main window has handled the command. GUI thread only.
namespace plat {

using MainWindowCommandHandler = std::function<void(int commandId)>;

// An empty handler unbinds.
ZEB_EXPORT void SetMainWindowCommandHandler(MainWindowCommandHandler handler);

// Calls the bound handler; nothing happens when none is bound.
ZEB_EXPORT void SendMainWindowCommand(int commandId);

}  // namespace plat
