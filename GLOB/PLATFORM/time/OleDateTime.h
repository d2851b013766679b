#pragma once

#include "PLATFORM/Export.h"

#include <compare>
#include <cstdint>

// A date and time of six fields, as the OLE date carried them (no zone, no
// fraction of a second).
class COleDateTime {
public:
    COleDateTime() = default;
    COleDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                 int32_t second)
        : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute),
          m_second(second)
    {
    }

    int32_t GetYear() const { return m_year; }
    int32_t GetMonth() const { return m_month; }
    int32_t GetDay() const { return m_day; }
    int32_t GetHour() const { return m_hour; }
    int32_t GetMinute() const { return m_minute; }
    int32_t GetSecond() const { return m_second; }

    bool operator==(const COleDateTime&) const = default;
    // Field by field, which is the order of time for normalised fields.
    std::strong_ordering operator<=>(const COleDateTime&) const = default;

    // The local time that many minutes later, normalised as the system's
    // calendar does it (across month ends and daylight-saving changes).
    ZEB_EXPORT COleDateTime AddMinutes(int32_t minutes) const;
    // The local time of now (the replaceable clock of Clock.h).
    ZEB_EXPORT static COleDateTime GetCurrentTime();

private:
    int32_t m_year = 1899;
    int32_t m_month = 12;
    int32_t m_day = 30;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_second = 0;
};
