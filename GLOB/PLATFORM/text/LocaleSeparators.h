#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// The decimal and thousands separators of the environment's numeric locale
// (LC_ALL, LC_NUMERIC, LANG), as Windows-1252 text. A thousands separator the
// locale leaves empty (the C locale's) becomes ",".
struct NumericSeparators {
    std::string decimal;
    std::string thousands;
};
ZEB_EXPORT NumericSeparators EnvironmentNumericSeparators();

}  // namespace plat
