#pragma once

#include "PLATFORM/Export.h"

#include <optional>
#include <string>

namespace plat {

// The decimal and thousands separators of the environment's numeric locale
// (LC_ALL, LC_NUMERIC, LANG), as Windows-1252 text. A separator that is empty
// (the C locale's thousands separator) or has no Windows-1252 character stays
// "." or ",".
struct NumericSeparators {
    std::string decimal;
    std::string thousands;
};
ZEB_EXPORT NumericSeparators EnvironmentNumericSeparators();

// A separator of one character from UTF-8 to Windows-1252; the no-break spaces
// U+00A0 and U+202F both become 0xA0. Nothing for any other text.
ZEB_EXPORT std::optional<std::string> SeparatorToWindows1252(const std::string& utf8);

}  // namespace plat
