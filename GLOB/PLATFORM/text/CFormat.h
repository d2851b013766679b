#pragma once

#include "PLATFORM/Export.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace plat {

// vsnprintf in the C locale, whatever locale the thread or process has, with
// "%f" rounded as the original run-time did (VFormatRunTimeFixed).
ZEB_EXPORT int VFormatC(char* buffer, size_t size, const char* format, va_list args);

// The formatted text in the C locale, cut to at most `limit` characters.
ZEB_EXPORT std::string VFormatCLimited(size_t limit, const char* format, va_list args);

}  // namespace plat
