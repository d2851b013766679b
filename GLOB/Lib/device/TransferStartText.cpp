/*
 * Converts between date texts and calendar times without using any locale. Parsing trims the text,
 * tries the local date form and then the ISO form, and accepts a result only if the whole text was
 * used and the date exists. If that fails, the current local time stands in, so the caller gets a
 * time for any input.
 */
#include "Lib/device/TransferStartText.h"

#include "PLATFORM/text/Ascii.h"
#include "PLATFORM/time/Civil.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace korqdev {

namespace {

// Reads the text from the front, never past its end.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_text.empty(); }

    // A number of minDigits to maxDigits decimal digits.
    std::optional<int32_t> Number(size_t minDigits, size_t maxDigits)
    {
        // Takes as many digits as allowed and leaves the rest: "123" read with a maximum of 2
        // gives 12, and the remaining "3" then fails the separator test. Too few digits consume
        // nothing. The callers ask for at most four digits, so the value cannot overflow.
        size_t count = 0;
        int32_t value = 0;
        while (count < maxDigits && count < m_text.size() && plat::IsAsciiDigit(m_text[count]))
            value = value * 10 + (m_text[count++] - '0');
        if (count < minDigits)
            return std::nullopt;
        m_text.remove_prefix(count);
        return value;
    }

    bool Skip(char c)
    {
        if (m_text.empty() || m_text.front() != c)
            return false;
        m_text.remove_prefix(1);
        return true;
    }

private:
    std::string_view m_text;
};

// A date and time that exists: the calendar gives the same fields back.
bool Exists(const plat::CivilTime& fields)
{
    // A day such as 31.02.2025 comes back as a date in March and is thereby rejected.
    const plat::CivilTime back = plat::CivilFromSeconds(plat::SecondsFromCivil(fields));
    return back.year == fields.year && back.month == fields.month && back.day == fields.day &&
           back.hour == fields.hour && back.minute == fields.minute && back.second == fields.second;
}

// "DD.MM.YYYY", day and month of one or two digits.
bool ReadLocalDate(Cursor& in, plat::CivilTime& f)
{
    const auto day = in.Number(1, 2);
    // Each step runs only if the one before succeeded, so testing the year alone covers all three.
    // The fields are written only after that, which leaves them untouched for the ISO attempt.
    const auto month = day && in.Skip('.') ? in.Number(1, 2) : std::nullopt;
    const auto year = month && in.Skip('.') ? in.Number(4, 4) : std::nullopt;
    if (!year)
        return false;
    f.day = *day, f.month = *month, f.year = *year;
    return true;
}

// "YYYY-MM-DD".
bool ReadIsoDate(Cursor& in, plat::CivilTime& f)
{
    const auto year = in.Number(4, 4);
    const auto month = year && in.Skip('-') ? in.Number(2, 2) : std::nullopt;
    const auto day = month && in.Skip('-') ? in.Number(2, 2) : std::nullopt;
    if (!day)
        return false;
    f.year = *year, f.month = *month, f.day = *day;
    return true;
}

// "hh:mm" or "hh:mm:ss", then the end of the text.
bool ReadTime(Cursor& in, plat::CivilTime& f)
{
    const auto hour = in.Number(1, 2);
    const auto minute = hour && in.Skip(':') ? in.Number(2, 2) : std::nullopt;
    if (!minute)
        return false;
    f.hour = *hour, f.minute = *minute;
    // The seconds are optional, but a colon after the minutes demands them: "14:05" passes and
    // "14:05:" does not.
    if (in.Skip(':')) {
        const auto second = in.Number(2, 2);
        if (!second)
            return false;
        f.second = *second;
    }
    return in.AtEnd();
}

std::optional<COleDateTime> Parse(std::string_view text)
{
    plat::CivilTime f;
    // Each form has its own cursor, since a failed attempt has already consumed digits: on
    // "2025-03-07" the local form takes "20" as the day before it fails.
    Cursor local(text), iso(text);
    bool read = false;
    if (ReadLocalDate(local, f))
        read = local.AtEnd() || (local.Skip(' ') && ReadTime(local, f));
    else if (ReadIsoDate(iso, f))
        read = iso.AtEnd() || ((iso.Skip(' ') || iso.Skip('T')) && ReadTime(iso, f));
    // Text left over after a date or time also counts as unread.
    if (!read || !Exists(f))
        return std::nullopt;
    return COleDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

}  // namespace

std::string DateTimeText(const COleDateTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", time.GetDay(), time.GetMonth(),
                  time.GetYear(), time.GetHour(), time.GetMinute(), time.GetSecond());
    return text;
}

COleDateTime LocalDateTime(std::time_t time)
{
    const plat::CivilTime local = plat::LocalCivil(time);
    return COleDateTime(local.year, local.month, local.day, local.hour, local.minute, local.second);
}

COleDateTime ParseTransferStart(std::string_view text)
{
    text = plat::TrimBlanks(text);
    if (!text.empty()) {
        if (const auto parsed = Parse(text))
            return *parsed;
        // A string view need not end in a null character, so the length is passed along; it is
        // capped at 64 characters.
        vasko32::LogMsgLn("Start \"%.*s\" is no date; the current time is taken.",
                          static_cast<int>(std::min<size_t>(text.size(), 64)), text.data());
    }
    return LocalDateTime(plat::Now());
}

}  // namespace korqdev
