#pragma once

#include "PLATFORM/Export.h"

#include <string>

// Start-up of the device library, called once by the program with its
// language code before it uses anything else of the library: keeps the code
// and reads the language table "<folder of the library>/KorQDev<code>.lng" (a
// missing one is no error). Nothing runs when the library is loaded.
ZEB_EXPORT void InitKorQDevDLL(const std::string& language);

namespace korqdev {

// "<folder of the library>/KorQDev<code>.hlp" for the code set at start-up.
ZEB_EXPORT std::string HelpFilePath();

namespace detail {
// The start-up with the library's folder given; tests point it at a temporary folder.
ZEB_EXPORT void InitKorQDevFrom(const std::string& folder, const std::string& language);
}  // namespace detail

}  // namespace korqdev
