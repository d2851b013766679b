#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <ctime>
#include <string>

// Seconds and milliseconds as they come, not normalised.
struct TSTp {
    uint32_t seconds;
    uint16_t milliseconds;
};

// A point in time (seconds since 1970-01-01 00:00 UTC) or a duration, with
// milliseconds kept between 0 and 999. Never goes negative: a subtraction that
// would is 0.
class ZEB_EXPORT CTimeEx {
public:
    // Milliseconds of 1000 or more are carried into the seconds.
    CTimeEx(uint32_t seconds = 0, uint32_t milliseconds = 0);
    CTimeEx(const TSTp& time);

    void Recycle();

    bool operator==(const CTimeEx& other) const;
    bool operator!=(const CTimeEx& other) const;
    bool operator<(const CTimeEx& other) const;
    bool operator<=(const CTimeEx& other) const;
    bool operator>(const CTimeEx& other) const;
    bool operator>=(const CTimeEx& other) const;

    CTimeEx operator+(const CTimeEx& other) const;
    CTimeEx& operator+=(const CTimeEx& other);
    CTimeEx operator-(const CTimeEx& other) const;
    CTimeEx& operator-=(const CTimeEx& other);

    // Total milliseconds; 0xFFFFFFFF when they do not fit.
    operator uint32_t() const;
    // "YYYY MM DD hh:mm:ss" in UTC, with ".mmm" when the milliseconds are not 0.
    operator std::string() const;
    // Broken-down UTC time of the seconds.
    operator tm() const;

    // False, changing nothing, when the sum does not fit in 32 bits.
    bool AddSec(uint32_t seconds);

    uint32_t seconds;
    uint16_t milliseconds;
};
