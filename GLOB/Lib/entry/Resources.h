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

// The language code of the loaded language ("GR" until the entry sets one).
ZEB_EXPORT std::string LanguageCode();
ZEB_EXPORT void SetLanguageCode(const std::string& code);

}  // namespace korqdev
