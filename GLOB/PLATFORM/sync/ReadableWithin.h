#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

namespace plat {

// Waits ms, or less when fd becomes readable first (a stop signal's
// descriptor, for a wait that a stop must cut short): true then. With fd -1
// it only waits.
ZEB_EXPORT bool ReadableWithin(int fd, uint32_t ms);

}  // namespace plat
