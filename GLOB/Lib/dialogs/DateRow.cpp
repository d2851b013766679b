/*
 * Keeps typed date fields as text and turns them into numbers only when they are checked or
 * converted. DateRow does the conversion both ways; DateCheck puts Valid in front of the user's
 * input and reports a refusal. DateCheck counts its running checks in m_Depth, so a check started
 * from within another one stays silent.
 */
#include "Lib/dialogs/DateRow.h"

#include "Lib/commands/ParameterTexts.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/ComponentStrings.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"

#include <charconv>
#include <utility>

namespace {

// Leading blanks, a sign and digits as atoi reads them; 0 for anything else.
int Decimal(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return 0;
    // from_chars accepts a minus but no plus, so the plus is stepped over here.
    if (text[at] == '+')
        ++at;
    // from_chars leaves value alone when it finds no digits or the number does not fit an int, so
    // both give 0; "12x" gives 12.
    int value = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), value);
    return value;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysOfMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table; Valid tests that first.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string& DateRow::operator[](Field field)
{
    // The row is not const here, so casting away the const added for the shared lookup is allowed.
    return const_cast<std::string&>(std::as_const(*this)[field]);
}

const std::string& DateRow::operator[](Field field) const
{
    switch (field) {
    case kDay: return day;
    case kMonth: return month;
    case kYear: return year;
    case kHour: return hour;
    case kMinute: break;
    }
    return minute;
}

void DateRow::Set(std::time_t time)
{
    const plat::CivilTime local = plat::LocalCivil(time);
    day = std::to_string(local.day);
    month = std::to_string(local.month);
    year = std::to_string(local.year);
    hour = std::to_string(local.hour);
    minute = std::to_string(local.minute);
}

bool DateRow::Get(std::time_t& time) const
{
    return korqdev::LocalTime(Decimal(year), Decimal(month), Decimal(day), Decimal(hour), Decimal(minute), 0,
                              time);
}

bool DateRow::Valid(int firstYear, int lastYear) const
{
    const int y = Decimal(year), m = Decimal(month), d = Decimal(day);
    const int h = Decimal(hour), min = Decimal(minute);
    // The order matters: && stops at a bad month before DaysOfMonth is called. 29.2.2023 fails
    // with 28 days, 29.2.2024 passes.
    return min >= 0 && min <= 59 && h >= 0 && h <= 23 && m >= 1 && m <= 12 && y >= firstYear && y <= lastYear &&
           d >= 1 && d <= DaysOfMonth(y, m);
}

bool DateCheck::operator()(const DateRow& row)
{
    // Counted before the box opens: a focus loss caused by the box enters at depth 2 and gets its
    // result without a second box.
    ++m_Depth;
    const bool valid = row.Valid(m_FirstYear, m_LastYear);
    if (!valid && m_Depth == 1)
        AfxMessageBox(korqdev::LoadResString(korqdev::kStrInvalidDate), m_BoxType);
    --m_Depth;
    return valid;
}

bool DateCheck::Leave(const DateRow& shown, DateRow::Field field, DateRow& accepted)
{
    // The whole row is checked though one field is taken over: with day 31 shown, leaving the
    // month with 2 is refused and the accepted month stays.
    if (!(*this)(shown))
        return false;
    accepted[field] = shown[field];
    return true;
}

std::string ClockText(std::time_t time)
{
    const plat::CivilTime now = plat::LocalCivil(time);
    return korqdev::Format("%02u.%02u.%04u %02u:%02u:%02u", unsigned(now.day), unsigned(now.month),
                           unsigned(now.year), unsigned(now.hour), unsigned(now.minute), unsigned(now.second));
}
