#pragma once

#include "PLATFORM/Export.h"

#include <string>

// Start-up of the framework, called once by the program with its language
// suffix (the device library gets the same one): reads the language table
// "<folder of the library>/Vasko32<suffix>.lng" (a missing one is no error) and
// the system's number separators. Nothing runs when the library is loaded.
ZEB_EXPORT void InitVasko32DLL(const std::string& suffix);

namespace vasko32::detail {
// The same with the library's folder given; tests point it at a temporary folder.
ZEB_EXPORT void InitVasko32From(const std::string& folder, const std::string& suffix);
}  // namespace vasko32::detail
