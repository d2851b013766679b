#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// The device library's strings. Its built-in German table (Windows-1252) is
// entered on first lookup, so lookups work before the library is initialised;
// a lookup asks this library first, then the other modules.
namespace korqdev {

inline constexpr const char* kModuleName = "KorQDev";

// The string of that id; empty when no module has it.
ZEB_EXPORT std::string LoadResString(uint32_t id);

}  // namespace korqdev
