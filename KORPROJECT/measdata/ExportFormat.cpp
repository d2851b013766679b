/*
 * Formats numbers, times and file names for the export files. StoredValueText prints a value with
 * the few digits its float needs, while the date and time functions share AppendNumber for their
 * digits and take the separators from the caller. EscapeFileName works on the bare name, and
 * OutputPath then places that name in the folder of the data file.
 */
#include "KORPROJECT/measdata/ExportFormat.h"

#include "PLATFORM/text/CFormat.h"
#include "PLATFORM/text/Cp1252Utf8.h"
#include "VASKO32/num/CNumString.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <vector>

namespace measdata {

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The first formatting call uses up args, so a second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    char small[256];
    const int length = plat::VFormatC(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    // A text of 255 characters still fits with its terminator; one of 256 takes the second pass
    // into a buffer of 257. A negative length gives an empty string.
    if (length >= 0 && size_t(length) < sizeof small) {
        text.assign(small, size_t(length));
    } else if (length >= 0) {
        std::vector<char> large(size_t(length) + 1);
        plat::VFormatC(large.data(), large.size(), format, again);
        text.assign(large.data(), size_t(length));
    }
    va_end(again);
    return text;
}

// The shortest digits of the float come from its scientific form; they are
// laid out as CNumString lays out a number.
std::string StoredValueText(double value, const std::string& decimalSeparator)
{
    // Narrowing removes digits that only the wider type shows: a float 0.1 held as a double prints
    // as "0.1", not 0.10000000149.
    const auto narrowed = static_cast<float>(value);
    // Infinity and NaN have no exponent part, which the parsing below relies on.
    if (!std::isfinite(narrowed))
        return CNumString(double(narrowed), false);
    // Also catches negative zero, so "-0" does not appear.
    if (narrowed == 0.0f)
        return "0";
    char scientific[32];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, narrowed, std::chars_format::scientific);
    const std::string_view text(scientific, size_t(written.ptr - scientific));
    const bool negative = text.front() == '-';
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    // from_chars accepts a minus but no plus sign, so a plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    const int point = exponent + 1;  // digits before the decimal separator
    std::string laidOut;
    // 0.05 is "5e-02": point is -1, giving "0", separator, "0", "5". 1500 is "1.5e+03": point is
    // 4, so "15" gets two zeros. 230.5 is "2.305e+02": point is 3, so "2305" is split after "230".
    if (point <= 0)
        laidOut = "0" + decimalSeparator + std::string(size_t(-point), '0') + digits;
    else if (size_t(point) >= digits.size())
        laidOut = digits + std::string(size_t(point) - digits.size(), '0');
    else
        laidOut = digits.substr(0, size_t(point)) + decimalSeparator + digits.substr(size_t(point));
    return negative ? "-" + laidOut : laidOut;
}

std::string SystemDecimalSeparator()
{
    const std::string half = CNumString(0.5, true);  // "0" separator "5"
    // "0,5" gives ","; a longer separator is kept whole, and a text of two characters or fewer
    // falls back to a point.
    return half.size() > 2 ? half.substr(1, half.size() - 2) : ".";
}

namespace {

// At least `width` digits, leading zeros.
void AppendNumber(std::string& text, unsigned number, int width = 1)
{
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    const auto length = int(written.ptr - digits);
    // Number 7 with width 3 gives "007"; a number longer than the width is not cut.
    if (length < width)
        text.append(size_t(width - length), '0');
    text.append(digits, written.ptr);
}

}  // namespace

std::string DateText(const VkTime& time, const std::string& separator)
{
    std::string text;
    AppendNumber(text, time.GetDay());
    text += separator;
    AppendNumber(text, time.GetMonth());
    text += separator;
    // The year counts from 1900, so 124 gives 2024. Day and month get no leading zero, unlike the
    // parts of the time.
    AppendNumber(text, unsigned(time.GetYear()) + 1900);
    return text;
}

std::string TimeText(const VkTime& time, const std::string& separator)
{
    std::string text;
    AppendNumber(text, time.GetHour(), 2);
    text += separator;
    AppendNumber(text, time.GetMin(), 2);
    text += separator;
    AppendNumber(text, time.GetSec(), 2);
    return text;
}

std::string TimeTextWithMilliseconds(const VkTime& time, const std::string& separator,
                                     const std::string& millisecondSeparator)
{
    std::string text = TimeText(time, separator) + millisecondSeparator;
    AppendNumber(text, time.GetMSec(), 3);
    return text;
}

std::string EscapeFileName(const std::string& name)
{
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        // strchr also finds the terminating zero of its list, so a zero character is excluded
        // first. A colon becomes "^3a".
        if (c != '\0' && std::strchr("/\\:*?\"<>|", c))
            escaped += FormatC("^%02x", unsigned(static_cast<unsigned char>(c)));
        else
            escaped.push_back(c);
    }
    return escaped;
}

std::string OutputPath(const std::string& dataPath, const std::string& fileName)
{
    const size_t slash = dataPath.rfind('/');
    // The slash stays with the folder: "/data/rec.dat" and "a.txt" give "/data/a.txt". Without a
    // slash the result is the bare name.
    const std::string folder = slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1);
    return folder + plat::Cp1252ToUtf8(fileName);
}

}  // namespace measdata
