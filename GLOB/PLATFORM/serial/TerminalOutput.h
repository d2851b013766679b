#pragma once

#include "PLATFORM/Export.h"

namespace plat {

// Drops the output the kernel still holds for a terminal; other descriptors
// are left alone.
ZEB_EXPORT void DiscardTerminalOutput(int fd);

}  // namespace plat
