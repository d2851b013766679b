/*
 * Holds a point in time as unsigned 32-bit seconds since 1970 in UTC, plus milliseconds. Calendar
 * fields are not stored; they are worked out from the seconds whenever they are asked for.
 * Addition and subtraction rest on the compound operators, and the comparisons on > and ==. All of
 * this expects milliseconds below 1000.
 */
#include "VASKO32/time/VkTime.h"

#include "PLATFORM/time/Civil.h"

#include <time.h>

namespace {

constexpr uint16_t kMillisecondsPerSecond = 1000;

plat::CivilTime Fields(uint32_t seconds)
{
    return plat::CivilFromSeconds(seconds);
}

}  // namespace

VkTime::VkTime()
{
    SetToCurrentTime();
}

// Both values are stored as given, with no carry into the seconds, so the caller has to pass fewer
// than 1000 milliseconds.
VkTime::VkTime(uint32_t seconds, uint16_t milliseconds)
    : m_seconds(seconds), m_milliseconds(milliseconds)
{
}

// The fields are read as UTC. The cast to 32 bits limits the range to 2106-02-07 06:28:15.
VkTime::VkTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
               uint8_t second, uint16_t milliseconds)
    : m_seconds(static_cast<uint32_t>(
          plat::SecondsFromCivil({year, month, day, hour, minute, second}))),
      m_milliseconds(milliseconds)
{
}

// The date is read down to whole seconds, so the milliseconds start at 0.
VkTime::VkTime(const COleDateTime& date)
    : VkTime(static_cast<uint16_t>(date.GetYear()), static_cast<uint8_t>(date.GetMonth()),
             static_cast<uint8_t>(date.GetDay()), static_cast<uint8_t>(date.GetHour()),
             static_cast<uint8_t>(date.GetMinute()), static_cast<uint8_t>(date.GetSecond()), 0)
{
}

void VkTime::SetStdTime(uint32_t seconds, uint16_t milliseconds)
{
    m_seconds = seconds;
    m_milliseconds = milliseconds;
}

void VkTime::SetToCurrentTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    m_seconds = static_cast<uint32_t>(now.tv_sec);
    // The division cuts off: 999999999 ns gives 999, so the result never reaches 1000.
    m_milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

uint16_t VkTime::GetYear() const
{
    // Years count from 1900, so 2001 is returned as 101.
    return static_cast<uint16_t>(Fields(m_seconds).year - 1900);
}

uint8_t VkTime::GetMonth() const
{
    return static_cast<uint8_t>(Fields(m_seconds).month);
}

uint8_t VkTime::GetDay() const
{
    return static_cast<uint8_t>(Fields(m_seconds).day);
}

uint8_t VkTime::GetHour() const
{
    return static_cast<uint8_t>(Fields(m_seconds).hour);
}

uint8_t VkTime::GetMin() const
{
    return static_cast<uint8_t>(Fields(m_seconds).minute);
}

uint8_t VkTime::GetSec() const
{
    return static_cast<uint8_t>(Fields(m_seconds).second);
}

VkTime VkTime::operator+(const VkTime& other) const
{
    VkTime sum(*this);
    sum += other;
    return sum;
}

VkTime VkTime::operator-(const VkTime& other) const
{
    VkTime difference(*this);
    difference -= other;
    return difference;
}

// Returns a copy of the new value, not a reference, so a further change to the result does not
// reach this object.
VkTime VkTime::operator+=(const VkTime& other)
{
    m_seconds += other.m_seconds;
    m_milliseconds = static_cast<uint16_t>(m_milliseconds + other.m_milliseconds);
    // One carry is enough for two valid parts: 999 + 999 = 1998 leaves 998. The seconds wrap to 0
    // after 4294967295.
    if (m_milliseconds >= kMillisecondsPerSecond) {
        ++m_seconds;
        m_milliseconds -= kMillisecondsPerSecond;
    }
    return *this;
}

VkTime VkTime::operator-=(const VkTime& other)
{
    m_seconds -= other.m_seconds;
    // The borrow has to come before the subtraction, since the field is unsigned: 200 - 700 would
    // wrap to 65036, while 1200 - 700 gives 500.
    if (m_milliseconds < other.m_milliseconds) {
        --m_seconds;
        m_milliseconds = static_cast<uint16_t>(m_milliseconds + kMillisecondsPerSecond);
    }
    m_milliseconds = static_cast<uint16_t>(m_milliseconds - other.m_milliseconds);
    return *this;
}

int VkTime::operator>(const VkTime& other) const
{
    // Milliseconds count only when the seconds are equal. The operators <, <= and >= are derived
    // from this one, so a change here changes them too.
    return m_seconds != other.m_seconds ? m_seconds > other.m_seconds
                                        : m_milliseconds > other.m_milliseconds;
}

int VkTime::operator<(const VkTime& other) const
{
    return other > *this;
}

int VkTime::operator==(const VkTime& other) const
{
    return m_seconds == other.m_seconds && m_milliseconds == other.m_milliseconds;
}

int VkTime::operator<=(const VkTime& other) const
{
    return !(*this > other);
}

int VkTime::operator>=(const VkTime& other) const
{
    return !(other > *this);
}

int VkTime::operator!=(const VkTime& other) const
{
    return !(*this == other);
}

// The result shows UTC fields and drops the milliseconds.
VkTime::operator COleDateTime() const
{
    const plat::CivilTime f = Fields(m_seconds);
    return COleDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// mktime takes the fields as local time, though they are UTC. The result therefore differs from
// m_seconds by the zone's offset: with a zone one hour ahead of UTC it is 3600 smaller.
time_t VkTime::GetCTime() const
{
    const plat::CivilTime f = Fields(m_seconds);
    tm fields{};
    fields.tm_year = f.year - 1900;
    // tm counts months from 0, CivilTime from 1.
    fields.tm_mon = f.month - 1;
    fields.tm_mday = f.day;
    fields.tm_hour = f.hour;
    fields.tm_min = f.minute;
    fields.tm_sec = f.second;
    // A negative value leaves it to mktime to find out whether daylight saving time applies.
    fields.tm_isdst = -1;
    return mktime(&fields);
}
