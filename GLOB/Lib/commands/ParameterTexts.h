#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <ctime>
#include <string>

class CGlbMem;

// The command parameter texts of the time commands: written as
// "<label>YYYY:MM:DD:hh:mm:ss" of a local time, several one behind the other
// without separator, and read back from the buffer of a silent command.
namespace korqdev {

inline constexpr char kTimeToSet[] = "TimeToSet:";
inline constexpr char kTimeToStart[] = "TimeToStart:";
inline constexpr char kTimeToStartInterval[] = "TimeToStartIntervall:";
inline constexpr char kTimeToStopInterval[] = "TimeToStopIntervall:";

inline constexpr uint32_t kNoStartTime = 0x40010;

// The text of a label and a local time; empty when the time has no calendar
// fields.
ZEB_EXPORT std::string TimeText(const char* label, std::time_t time);

// The local time of calendar fields, daylight saving decided by the system;
// false when the fields name no day and time of the calendar.
ZEB_EXPORT bool LocalTime(int year, int month, int day, int hour, int minute, int second, std::time_t& time);

// The set time: the buffer must begin with its text. 0, or 2.
ZEB_EXPORT uint32_t ReadSetTime(const CGlbMem& text, std::time_t& time);
// The start time: 0, 0x40010 when the buffer does not begin with its text,
// 2 when the time in it does not read.
ZEB_EXPORT uint32_t ReadStartTime(const CGlbMem& text, std::time_t& time);
// Start and stop of an interval: the start text begins the buffer, the stop
// text stands anywhere behind its first byte. 0, 0x40010 without both texts,
// 2 when a time does not read.
ZEB_EXPORT uint32_t ReadInterval(const CGlbMem& text, std::time_t& start, std::time_t& stop);

// Whole minutes from start to stop, truncated; 2 for a stop before the start
// or an interval beyond 32 bits.
ZEB_EXPORT uint32_t IntervalMinutes(std::time_t start, std::time_t stop, int32_t& minutes);

}  // namespace korqdev
