/*
 * Does time arithmetic on unsigned seconds and milliseconds. Sums and differences go through the
 * two-argument constructor, which moves whole seconds out of the milliseconds, so equal times have
 * equal fields and can be compared field by field. Equality and less-than do the comparing, and
 * the other comparisons are derived from them.
 */
#include "WVS/time/TimeEx.h"

#include <cstdio>

namespace {
constexpr uint32_t kMsPerSecond = 1000;
// The most seconds whose total in milliseconds fits in 32 bits.
constexpr uint32_t kMaxSecondsInMs = 4294966;
}  // namespace

// 5 s and 2500 ms become 7 s and 500 ms; the remainder is below 1000, so it fits 16 bits.
CTimeEx::CTimeEx(uint32_t sec, uint32_t ms)
    : seconds(sec + ms / kMsPerSecond), milliseconds(uint16_t(ms % kMsPerSecond))
{
}

CTimeEx::CTimeEx(const TSTp& time) : CTimeEx(time.seconds, time.milliseconds) {}

void CTimeEx::Recycle()
{
    seconds = 0;
    milliseconds = 0;
}

bool CTimeEx::operator==(const CTimeEx& other) const
{
    return seconds == other.seconds && milliseconds == other.milliseconds;
}

bool CTimeEx::operator!=(const CTimeEx& other) const { return !(*this == other); }

bool CTimeEx::operator<(const CTimeEx& other) const
{
    return seconds != other.seconds ? seconds < other.seconds : milliseconds < other.milliseconds;
}

bool CTimeEx::operator<=(const CTimeEx& other) const { return !(other < *this); }

bool CTimeEx::operator>(const CTimeEx& other) const { return other < *this; }

bool CTimeEx::operator>=(const CTimeEx& other) const { return !(*this < other); }

CTimeEx CTimeEx::operator+(const CTimeEx& other) const
{
    return CTimeEx(seconds + other.seconds, uint32_t(milliseconds) + other.milliseconds);
}

CTimeEx& CTimeEx::operator+=(const CTimeEx& other) { return *this = *this + other; }

CTimeEx CTimeEx::operator-(const CTimeEx& other) const
{
    // Past this test the difference is positive, so when milliseconds must borrow, the seconds
    // differ by at least one and the - 1 cannot wrap. For 5.100 - 3.200 that gives 5 - 3 - 1 = 1 s
    // and 100 + 1000 - 200 = 900 ms.
    if (*this <= other)
        return CTimeEx();
    if (milliseconds < other.milliseconds)
        return CTimeEx(seconds - other.seconds - 1, milliseconds + kMsPerSecond - other.milliseconds);
    return CTimeEx(seconds - other.seconds, uint32_t(milliseconds - other.milliseconds));
}

CTimeEx& CTimeEx::operator-=(const CTimeEx& other) { return *this = *this - other; }

CTimeEx::operator uint32_t() const
{
    // Testing the seconds before multiplying keeps the product from wrapping; the largest sum
    // computed is 4294966 * 1000 + 999 = 4294966999.
    return seconds <= kMaxSecondsInMs ? seconds * kMsPerSecond + milliseconds : 0xFFFFFFFFu;
}

CTimeEx::operator tm() const
{
    const time_t t = time_t(seconds);
    tm broken{};
    gmtime_r(&t, &broken);
    return broken;
}

CTimeEx::operator std::string() const
{
    const tm t = *this;
    char text[48];
    int n = std::snprintf(text, sizeof text, "%04i %02i %02i %02i:%02i:%02i", t.tm_year + 1900, t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    // n is the length of the date text, so the fraction starts on its terminating zero; 7 ms is
    // appended as ".007".
    if (milliseconds != 0)
        std::snprintf(text + n, sizeof text - size_t(n), ".%03i", int(milliseconds));
    return text;
}

bool CTimeEx::AddSec(uint32_t sec)
{
    // Comparing with the room left avoids forming a sum that could wrap.
    if (sec > UINT32_MAX - seconds)
        return false;
    seconds += sec;
    return true;
}
