#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/time/OleDateTime.h"

#include <cstdint>
#include <ctime>

// A point in time: seconds since 1970-01-01 00:00:00 UTC and milliseconds.
// Calendar fields are UTC both ways and cover the whole 32-bit range of seconds
// (up to 2106-02-07 06:28:15); no time-zone state is touched, so every
// operation is safe on any thread.
class ZEB_EXPORT VkTime {
public:
    VkTime();  // the current time
    VkTime(uint32_t seconds, uint16_t milliseconds);
    VkTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
           uint8_t second, uint16_t milliseconds);
    explicit VkTime(const COleDateTime& date);
    VkTime(const VkTime&) = default;
    VkTime& operator=(const VkTime&) = default;

    void SetStdTime(uint32_t seconds, uint16_t milliseconds);
    uint32_t GetStdTimeSec() const { return m_seconds; }
    uint16_t GetStdTimeMSec() const { return m_milliseconds; }
    uint16_t GetMSec() const { return m_milliseconds; }
    void SetToCurrentTime();

    uint16_t GetYear() const;  // year less 1900
    uint8_t GetMonth() const;  // 1-12
    uint8_t GetDay() const;    // 1-31
    uint8_t GetHour() const;
    uint8_t GetMin() const;
    uint8_t GetSec() const;

    VkTime operator+(const VkTime& other) const;
    VkTime operator-(const VkTime& other) const;
    VkTime operator+=(const VkTime& other);
    VkTime operator-=(const VkTime& other);

    int operator>(const VkTime& other) const;
    int operator<(const VkTime& other) const;
    int operator==(const VkTime& other) const;
    int operator<=(const VkTime& other) const;
    int operator>=(const VkTime& other) const;
    int operator!=(const VkTime& other) const;

    // The six UTC fields; the milliseconds are dropped.
    operator COleDateTime() const;
    // The same six fields taken as local time (mktime, daylight saving unknown),
    // so the result's local clock reading equals this time's UTC reading.
    time_t GetCTime() const;

private:
    uint32_t m_seconds = 0;
    uint16_t m_milliseconds = 0;
};
