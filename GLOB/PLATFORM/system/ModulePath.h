#pragma once

#include "PLATFORM/Export.h"

#include <string>

// Where the running program and its libraries lie. Folders come without a
// trailing '/'; every function returns an empty string when the system cannot tell.
namespace plat {

ZEB_EXPORT std::string ExecutablePath();
ZEB_EXPORT std::string ExecutableDir();

// The file of the program or library that contains the address (a function
// or object of the caller's own module).
ZEB_EXPORT std::string ModulePath(const void* address);
ZEB_EXPORT std::string ModuleDir(const void* address);

}  // namespace plat
