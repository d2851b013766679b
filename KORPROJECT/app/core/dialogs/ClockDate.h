#pragma once

#include <cstdint>
#include <string>

namespace korproject {

// The value of a field's leading number as the clock dialog reads it: blanks,
// a sign and digits; 0 when there are none ("7x" is 7, "ab" is 0).
int32_t LeadingNumber(const std::string& text);

// Whether the fields form a time the device clocks take: a real date of the
// Gregorian calendar, 0-23 hours, 0-59 minutes, and a year 1980-2079, all the
// clock record's two-digit year can carry.
bool IsValidClockTime(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute);

}  // namespace korproject
