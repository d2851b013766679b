/*
 * Turns the text of date and time fields into numbers and checks them together. LeadingNumber
 * reports no error: text without digits gives 0, which IsValidClockTime refuses as a day, month or
 * year but accepts as an hour or minute.
 */
#include "KORPROJECT/app/core/dialogs/ClockDate.h"

#include <algorithm>
#include <cctype>

namespace korproject {
namespace {

constexpr int32_t kFirstClockYear = 1980;
constexpr int32_t kLastClockYear = 2079;
constexpr int64_t kLargestNumber = 1'000'000'000;

bool IsLeapYear(int32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DaysInMonth(int32_t month, int32_t year)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

int32_t LeadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Anything this large is refused anyway; it stays at the cap, so nothing overflows.
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), kLargestNumber);
    }
    // The cap of 1,000,000,000 fits in 32 bits with either sign, so the cast loses nothing.
    return static_cast<int32_t>(negative ? -value : value);
}

bool IsValidClockTime(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute)
{
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23) return false;
    if (month < 1 || month > 12) return false;
    if (year < kFirstClockYear || year > kLastClockYear) return false;
    // The month was checked above, so the table lookup stays in bounds; 29 February passes for
    // 2000 but not for 2001.
    return day >= 1 && day <= DaysInMonth(month, year);
}

}  // namespace korproject
