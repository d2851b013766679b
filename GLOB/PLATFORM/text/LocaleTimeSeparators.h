#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// The date and time separators of the environment's time locale (LC_ALL,
// LC_TIME, LANG), as Windows-1252 text: the first character of the date and
// of the time format that is no part of a conversion. "." and ":" where the
// format has none or it has no Windows-1252 character.
struct TimeSeparators {
    std::string date;
    std::string time;
};
ZEB_EXPORT TimeSeparators EnvironmentTimeSeparators();

// The first character of a strftime format outside its conversions, as UTF-8;
// empty when there is none.
ZEB_EXPORT std::string FirstLiteralOfTimeFormat(const std::string& format);

}  // namespace plat
