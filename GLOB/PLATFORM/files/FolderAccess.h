#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// Whether this process may make files in the folder: false for a missing
// folder, something else than a folder, or one without write permission.
ZEB_EXPORT bool CanWriteInFolder(const std::string& folder);

}  // namespace plat
