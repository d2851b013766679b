#pragma once

#include <string>

namespace nvproject {

// Makes the folder; one that is there already is fine. 0, or the errno of
// the failure (ENOTDIR when something else has that name).
int MakeFolder(const std::string& folder);

}  // namespace nvproject
