/*
 * Converts between Gregorian calendar fields and seconds since 1970-01-01 in integer arithmetic,
 * with no time zone or leap seconds. Both directions count days in 400-year eras of 146097 days,
 * and 719468 shifts between the era origin and 1970.
 */
#include "PLATFORM/time/Civil.h"

namespace plat {
namespace {
constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Rounds down where "/" rounds toward zero: -1 over 86400 gives -1, so the second before 1970
    // falls on the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
}  // namespace

// Howard Hinnant's days_from_civil: years start in March so the leap day is last.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
{
    // Months outside 1-12 carry into the year: month 14 of 2023 becomes month 2 of 2024, month 0
    // becomes December of the year before.
    int64_t y = year + FloorDiv(month - 1, 12);
    const int64_t m = month - 1 - 12 * FloorDiv(month - 1, 12) + 1;  // 1-12
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    // The 153 term gives the days before a month counted from March, 31 for April. The day is
    // simply added, so day 0 is the last day of the previous month.
    const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int64_t SecondsFromCivil(const CivilTime& f)
{
    return DaysFromCivil(f.year, f.month, f.day) * kSecondsPerDay +
           int64_t{f.hour} * 3600 + int64_t{f.minute} * 60 + f.second;
}

CivilTime CivilFromSeconds(int64_t seconds)
{
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const int64_t ofDay = seconds - days * kSecondsPerDay;
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // The corrections take out leap days before dividing: day 1460 is the leap day ending year 3,
    // and (1460 - 1) / 365 gives 3 where 1460 / 365 would give 4.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    CivilTime f;
    f.day = static_cast<int32_t>(dayOfYear - (153 * mp + 2) / 5 + 1);
    f.month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they get one year back.
    f.year = static_cast<int32_t>(yearOfEra + era * 400 + (f.month <= 2));
    f.hour = static_cast<int32_t>(ofDay / 3600);
    f.minute = static_cast<int32_t>(ofDay % 3600 / 60);
    f.second = static_cast<int32_t>(ofDay % 60);
    return f;
}

}  // namespace plat
