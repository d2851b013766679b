/*
 * Turns times into labelled texts for the time commands and back again. The readers copy the
 * buffer into a string, check where the labels stand, scan the six numbers and pass them through
 * LocalTime, which refuses what the calendar does not have. A missing label and an unreadable time
 * give different results in ReadStartTime and ReadInterval, so a caller can tell them apart.
 */
#include "Lib/commands/ParameterTexts.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/TextBuffer.h"
#include "PLATFORM/text/CLocale.h"
#include "WVS/memory/GlbMem.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace korqdev {
namespace {

constexpr int kNoText = -1;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The time after a label at offset `at` of the buffer's copy: six numbers read
// as "%4d:%2d:%2d:%2d:%2d:%2d". The copy ends in a zero, which the buffer has not.
uint32_t ReadTimeAt(const std::string& bytes, size_t at, std::time_t& time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The widths limit each number, so the seconds end after two digits even when the next label
    // follows directly.
    if (std::sscanf(bytes.c_str() + at, "%4d:%2d:%2d:%2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                    &second) != 6)
        return comm::kInvalidArgument;
    return LocalTime(year, month, day, hour, minute, second, time) ? comm::kOk : comm::kInvalidArgument;
}

// Offset of the label in the buffer's bytes from `from` on, or kNoText.
int Find(const std::string& bytes, const char* label, size_t from)
{
    const size_t at = bytes.find(label, from);
    return at == std::string::npos ? kNoText : int(at);
}

}  // namespace

std::string TimeText(const char* label, std::time_t time)
{
    struct tm fields {};
    char text[64] = {};
    if (!localtime_r(&time, &fields) || strftime_l(text, sizeof text, "%Y:%m:%d:%H:%M:%S", &fields,
                                                   plat::CLocaleHandle()) == 0)
        return {};
    return std::string(label) + text;
}

bool LocalTime(int year, int month, int day, int hour, int minute, int second, std::time_t& time)
{
    // mktime would carry 30 February over into March instead of failing, so the fields are checked
    // first. The month is tested before DaysInMonth uses it as an index. 29 February passes for
    // 2024 and is refused for 2023.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::time_t made = mktime(&fields);
    // On this failure mark the caller's time stays untouched.
    if (made == std::time_t(-1))
        return false;
    time = made;
    return true;
}

uint32_t ReadSetTime(const CGlbMem& text, std::time_t& time)
{
    const std::string bytes = TextOf(text);
    if (Find(bytes, kTimeToSet, 0) != 0)
        return comm::kInvalidArgument;
    return ReadTimeAt(bytes, std::strlen(kTimeToSet), time);
}

uint32_t ReadStartTime(const CGlbMem& text, std::time_t& time)
{
    const std::string bytes = TextOf(text);
    if (Find(bytes, kTimeToStart, 0) != 0)
        return kNoStartTime;
    return ReadTimeAt(bytes, std::strlen(kTimeToStart), time);
}

uint32_t ReadInterval(const CGlbMem& text, std::time_t& start, std::time_t& stop)
{
    const std::string bytes = TextOf(text);
    // With a 21-character start label and a 19-character time, a stop text directly behind them is
    // found at offset 40.
    const int stopAt = Find(bytes, kTimeToStopInterval, 1);
    if (Find(bytes, kTimeToStartInterval, 0) != 0 || stopAt == kNoText)
        return kNoStartTime;
    // The start is already stored when the stop turns out unreadable, so both values count only on
    // kOk.
    const uint32_t read = ReadTimeAt(bytes, std::strlen(kTimeToStartInterval), start);
    if (read != comm::kOk)
        return read;
    return ReadTimeAt(bytes, size_t(stopAt) + std::strlen(kTimeToStopInterval), stop);
}

uint32_t IntervalMinutes(std::time_t start, std::time_t stop, int32_t& minutes)
{
    if (stop < start)
        return comm::kInvalidArgument;
    // Taken in 64 bits so that the range check below comes before the narrowing. 119 seconds give
    // 1 minute, and equal times give 0.
    const auto whole = (int64_t(stop) - int64_t(start)) / 60;
    if (whole > std::numeric_limits<int32_t>::max())
        return comm::kInvalidArgument;
    minutes = int32_t(whole);
    return comm::kOk;
}

}  // namespace korqdev
