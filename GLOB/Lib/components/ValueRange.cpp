/*
 * Turns a setting's text into a number and tests it against a range. A text that is no number and
 * a number that the range refuses end the same way, with one log line and an empty result.
 */
#include "Lib/components/ValueRange.h"

#include "VASKO32/log/Log.h"

#include <charconv>
#include <cmath>

namespace korqdev {
namespace {

constexpr const char* kValueRangeBlanks = " \t";

// The number the whole text spells, in the C notation whatever the locale.
std::optional<double> Parsed(const std::string& text)
{
    const size_t first = text.find_first_not_of(kValueRangeBlanks);
    if (first == std::string::npos)
        return std::nullopt;
    const size_t last = text.find_last_not_of(kValueRangeBlanks);
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars stops at the first character it cannot use: "1,5" reads 1 and stops at the comma,
    // short of end, so the text is refused.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool Inside(double value, ValueRange range)
{
    // from_chars also reads "inf" and "nan", hence the isfinite test.
    return std::isfinite(value) && value >= range.min && value <= range.max &&
           (!range.whole || value == std::floor(value));
}

}  // namespace

std::optional<double> CheckedValue(const std::string& key, const std::string& text, ValueRange range)
{
    const std::optional<double> value = Parsed(text);
    if (value && Inside(*value, range))
        return value;
    vasko32::LogMsgLn("Parameter %s=%s is no value of the setting; its default is taken.", key.c_str(),
                      text.c_str());
    return std::nullopt;
}

}  // namespace korqdev
