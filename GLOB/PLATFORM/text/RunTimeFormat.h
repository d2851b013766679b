#pragma once

#include "PLATFORM/Export.h"

#include <cstdarg>
#include <cstddef>

namespace plat {

// vsnprintf, except that "%f" and "%F" of a double round as the original
// run-time did (FixedText: 0.125 as "%.2f" is 0.13, not glibc's 0.12); flags
// "-+ #0", width and precision as printf has them, widths and precisions held
// at kMaxFormatWidth. Every other conversion, and a format with positional
// arguments ("%1$d"), is vsnprintf's; such a format with a "*" by position is
// written as it stands. Uses the calling thread's locale for the other
// conversions.
ZEB_EXPORT int VFormatRunTimeFixed(char* buffer, size_t size, const char* format, va_list args);

}  // namespace plat
