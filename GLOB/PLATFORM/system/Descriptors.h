#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>

// The process's budget of open descriptors, for a server that must not run
// out of them.
namespace plat {

// Raises the soft limit of open descriptors to the hard one; 0 or errno.
ZEB_EXPORT int RaiseDescriptorLimit();
// How many more descriptors the process may open under its soft limit; 0
// when it cannot even look.
ZEB_EXPORT size_t FreeDescriptors();

}  // namespace plat
