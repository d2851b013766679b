#pragma once

#include "PLATFORM/Export.h"

#include <string_view>

namespace plat {

// Whether a text may stand in for `reference`. Where the reference is a printf
// format, the text must read the same arguments in the same order (what
// va_arg takes: int, long, double, string, pointer, ...) and have no "%n", no
// positional "%1$d" and no conversion printf does not know. A reference that is
// no printf format (Qt's "%1") is never handed to printf and takes any text.
ZEB_EXPORT bool MayReplaceFormat(std::string_view text, std::string_view reference);

}  // namespace plat
