#pragma once

#include "PLATFORM/Export.h"

// Gives back, once, what the port classes took process-wide: the server
// sockets, the Profibus board libraries (every board reset) and the modem
// manager's event thread. Called at shutdown after the last port is gone;
// later calls do nothing.
ZEB_EXPORT void ReleaseCommAPI();
