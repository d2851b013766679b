/*
 * Shifts a date by minutes through the system's calendar and reads the present moment from the
 * replaceable clock.
 */
#include "PLATFORM/time/OleDateTime.h"

#include "PLATFORM/time/Clock.h"

#include <ctime>

COleDateTime COleDateTime::AddMinutes(int32_t minutes) const
{
    std::tm fields{};
    fields.tm_year = m_year - 1900;
    fields.tm_mon = m_month - 1;
    fields.tm_mday = m_day;
    fields.tm_hour = m_hour;
    // mktime carries the excess into the larger fields: 23:50 plus 20 minutes is minute 70, which
    // becomes 00:10 on the next day.
    fields.tm_min = m_minute + minutes;
    fields.tm_sec = m_second;
    fields.tm_isdst = -1;  // the system decides, as for a time read from the user
    if (std::mktime(&fields) == std::time_t(-1))
        return *this;
    return COleDateTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                        fields.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const plat::CivilTime now = plat::LocalCivil(plat::Now());
    return COleDateTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}
