#include "Lib/dialogs/DateRow.h"

#include "Lib/commands/ParameterTexts.h"
#include "PLATFORM/time/Clock.h"

#include <charconv>

namespace {

// Leading blanks, a sign and digits as atoi reads them; 0 for anything else.
int Decimal(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return 0;
    if (text[at] == '+')
        ++at;
    int value = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), value);
    return value;
}

}  // namespace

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
