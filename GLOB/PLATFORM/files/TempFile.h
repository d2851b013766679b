#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// The folder for temporary files: $TMPDIR, else /tmp.
ZEB_EXPORT std::string TempFolder();
// Creates a new file "<folder>/<prefix>XXXXXX" with a unique name, open for
// reading and writing; returns its descriptor and sets path, or -1 (errno set).
// The file stays when the descriptor is closed.
ZEB_EXPORT int CreateTempFile(const char* prefix, std::string& path);

}  // namespace plat
