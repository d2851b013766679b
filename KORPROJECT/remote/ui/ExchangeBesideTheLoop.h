#pragma once

#include "KORPROJECT/remote/DeviceHandlers.h"

namespace remote {

class IdleRule;

// Runs a remote caller's exchange with a device on a thread of its own while
// the GUI thread's loop goes on: the window repaints and other callers are
// answered, while user input waits and the main window is disabled, as during
// a local device command with its progress window. The program is busy
// meanwhile. Called on the GUI thread.
DeviceExchangeRunner ExchangeBesideTheLoop(IdleRule& idle);

}  // namespace remote
