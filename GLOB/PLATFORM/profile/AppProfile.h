#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

// The application profile: settings by section and entry, kept in the key store
// under HKEY_CURRENT_USER "Software\<company>\<application>\<section>", where
// the original framework kept them once an application had set its registry key.
namespace plat {

// Set once at start, before the first profile call (tests set it too). Until
// then, and after an empty application name, reads give their defaults and
// writes fail.
ZEB_EXPORT void SetProfileKey(std::string_view company, std::string_view application);

ZEB_EXPORT std::string GetProfileString(std::string_view section, std::string_view entry,
                                        std::string_view defaultValue = {});
// The default also when the entry holds no 32-bit decimal number.
ZEB_EXPORT int32_t GetProfileInt(std::string_view section, std::string_view entry,
                                 int32_t defaultValue);

ZEB_EXPORT bool WriteProfileString(std::string_view section, std::string_view entry,
                                   std::string_view value);
ZEB_EXPORT bool WriteProfileInt(std::string_view section, std::string_view entry, int32_t value);
// Removes the entry; a missing entry is no error.
ZEB_EXPORT bool DeleteProfileEntry(std::string_view section, std::string_view entry);

}  // namespace plat
