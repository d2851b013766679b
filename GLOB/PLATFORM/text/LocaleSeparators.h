#pragma once

#include "PLATFORM/Export.h"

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

}  // namespace plat
