#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <optional>

// The process's budget of open descriptors, for a server that must not run
// out of them.
namespace plat {

// Raises the soft limit of open descriptors to the hard one; 0 or errno.
ZEB_EXPORT int RaiseDescriptorLimit();
// How many more descriptors the process may open under its soft limit: 0
// when not even the look at them could open one; empty when it cannot tell
// (the list of open descriptors cannot be read for another reason).
ZEB_EXPORT std::optional<size_t> FreeDescriptors();

}  // namespace plat
