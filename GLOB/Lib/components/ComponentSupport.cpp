/*
 * Holds the helpers the components share for formatting numbers and texts, printing lines,
 * handling comma lists and reading typed keys. The readers build on each other: Word and DWord
 * narrow the range to their type and call Double, which fetches the string through Text and lets
 * CheckedValue accept or refuse it. List applies the same check to each non-empty piece.
 */
#include "Lib/components/ComponentSupport.h"

#include "Lib/entry/Resources.h"
#include "PLATFORM/text/CFormat.h"
#include "VASKO32/num/CNumString.h"
#include "WVS/print/Line.h"
#include "WVS/print/LinePrinter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <string>

namespace korqdev {
namespace {

constexpr size_t kFormatLimit = 1024;

// The range cut to what the type holds, integers only.
ValueRange WithinLimits(ValueRange range, double min, double max)
{
    // Only ever narrows: a range of 10 to 100000 read as a word becomes 10 to 65535.
    return {std::max(range.min, min), std::min(range.max, max), true};
}

}  // namespace

std::string NumText(double value)
{
    return CNumString(value, false);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = plat::VFormatCLimited(kFormatLimit, format, args);
    va_end(args);
    return text;
}

// Built directly: parameter files ask for thousands of these.
std::string IndexedKey(const char* name, int i, int j)
{
    return name + std::to_string(i) + "_" + std::to_string(j);
}

std::string FormatRes(uint32_t id, ...)
{
    const std::string format = LoadResString(id);
    va_list args;
    // The format is known only at run time, so the compiler cannot check the arguments against it
    // as it does for Format.
    va_start(args, id);
    std::string text = plat::VFormatCLimited(kFormatLimit, format.c_str(), args);
    va_end(args);
    return text;
}

void PrintLine(LinePrinter* printer, const std::string& text)
{
    if (printer)
        printer->AddLine(Line(text.c_str(), 0));
}

std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // "a,,b" gives three pieces, the middle one empty, and "a," ends with an empty piece.
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string JoinNumbers(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (int32_t number : numbers) {
        if (!text.empty())
            text += ',';
        text += std::to_string(number);
    }
    return text;
}

std::string KeyReader::Text(const std::string& key, const std::string& defaultValue) const
{
    std::string value;
    IniImport(m_file.c_str(), m_section.c_str(), key.c_str(), value, defaultValue);
    return value;
}

double KeyReader::Double(const std::string& key, double defaultValue, ValueRange range) const
{
    const std::string text = Text(key);
    // An empty text takes the default without reaching CheckedValue; the default itself is not
    // checked against the range.
    return text.empty() ? defaultValue : CheckedValue(key, text, range).value_or(defaultValue);
}

uint16_t KeyReader::Word(const std::string& key, uint16_t defaultValue, ValueRange range) const
{
    // The cast cannot overflow: an accepted value lies within 0 to 65535, and the default is a
    // word already.
    return static_cast<uint16_t>(Double(key, defaultValue, WithinLimits(range, 0, UINT16_MAX)));
}

uint32_t KeyReader::DWord(const std::string& key, uint32_t defaultValue, ValueRange range) const
{
    return static_cast<uint32_t>(Double(key, defaultValue, WithinLimits(range, 0, UINT32_MAX)));
}

void KeyReader::List(const std::string& key, int32_t* values, int32_t count, ValueRange range) const
{
    const ValueRange element = WithinLimits(range, INT32_MIN, INT32_MAX);
    int32_t i = 0;
    // i counts filled entries, not commas: "3,,7" with a count of 4 gives 3, 7, 0, 0. A refused
    // piece still takes its place as 0, so with a range of 0 to 50 "3,99,7" gives 3, 0, 7, 0.
    for (const std::string& piece : SplitAtCommas(Text(key))) {
        if (i >= count)
            break;
        if (!piece.empty())
            values[i++] = static_cast<int32_t>(CheckedValue(key, piece, element).value_or(0));
    }
    // Every entry gets written, so a missing key leaves the whole array 0 rather than at its
    // earlier values.
    for (; i < count; ++i)
        values[i] = 0;
}

}  // namespace korqdev
