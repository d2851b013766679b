#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// Calendar arithmetic on the proleptic Gregorian calendar without any time-zone
// state, so it is safe on every thread.
namespace plat {

struct CivilTime {
    int32_t year = 1970;  // in full
    int32_t month = 1;    // 1-12
    int32_t day = 1;      // 1-31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Days since 1970-01-01 of a date; month and day outside their ranges are taken
// as they are (day 0 is the last day of the previous month).
ZEB_EXPORT int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day);

// Seconds since 1970-01-01 00:00:00 UTC of the fields, and back.
ZEB_EXPORT int64_t SecondsFromCivil(const CivilTime& fields);
ZEB_EXPORT CivilTime CivilFromSeconds(int64_t seconds);

}  // namespace plat
