#pragma once

#include "PLATFORM/Export.h"

namespace plat {

// Gives the heap's free pages back to the system, so that a server's
// resident size falls once a peak of load is over.
ZEB_EXPORT void ReleaseFreeMemory();

}  // namespace plat
