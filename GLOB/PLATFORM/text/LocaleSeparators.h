#pragma once

#include "PLATFORM/Export.h"

#include <optional>
#include <string>

namespace plat {

struct NumericSeparators {
    std::string decimal;
    std::string thousands;
};

// The decimal and thousands separators of the environment's numeric locale
// (LC_ALL, LC_NUMERIC, LANG), as Windows-1252 text. A decimal separator without
// a Windows-1252 character stays "."; a thousands separator without one is
// empty, as it is where the locale sets none (C, pt_PT, bg_BG).
ZEB_EXPORT NumericSeparators EnvironmentNumericSeparators();

// Separators fit for display: a thousands separator that is empty or equals the
// decimal separator becomes ",", or "." where the decimal separator is ",", so
// that a grouped number never shows two decimal separators.
ZEB_EXPORT NumericSeparators UsableSeparators(NumericSeparators separators);

// A separator of one character from UTF-8 to Windows-1252; the no-break spaces
// U+00A0 and U+202F both become 0xA0. Nothing for any other text.
ZEB_EXPORT std::optional<std::string> SeparatorToWindows1252(const std::string& utf8);

}  // namespace plat
