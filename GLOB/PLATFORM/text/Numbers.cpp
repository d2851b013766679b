#include "PLATFORM/text/Numbers.h"

#include "PLATFORM/text/CLocale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace plat {
namespace {

// More digits than a double holds; keeps every text within its buffer.
constexpr int kMaxDigits = 100;

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct ParsedInteger {
    bool negative = false;
    uint64_t magnitude = 0;  // saturates just above uint32_t's range
};

ParsedInteger ParseInteger(const char* text)
{
    ParsedInteger parsed;
    if (!text)
        return parsed;
    while (IsCSpace(*text))
        ++text;
    if (*text == '-' || *text == '+')
        parsed.negative = *text++ == '-';
    constexpr uint64_t kCap = uint64_t{1} << 33;
    for (; *text >= '0' && *text <= '9'; ++text) {
        parsed.magnitude = parsed.magnitude * 10 + static_cast<uint64_t>(*text - '0');
        if (parsed.magnitude > kCap)
            parsed.magnitude = kCap;
    }
    return parsed;
}

// Scientific text of `value` with `decimals` digits after the point, "d.ddde+XX".
std::string Scientific(double value, int decimals)
{
    char buffer[160];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, decimals);
    return std::string(buffer, result.ptr);
}

int ExponentOf(const std::string& scientific)
{
    return std::atoi(scientific.c_str() + scientific.find('e') + 1);
}

std::string NonFinite(double value)
{
    if (std::isnan(value))
        return "nan";
    return value < 0 ? "-inf" : "inf";
}

// Drops zeros at the end of the fraction, keeping the point itself.
void TrimFractionZeros(std::string& mantissa)
{
    if (mantissa.find('.') == std::string::npos)
        return;
    while (mantissa.back() == '0')
        mantissa.pop_back();
}

}  // namespace

int32_t AtoI(const char* text)
{
    const ParsedInteger parsed = ParseInteger(text);
    if (parsed.negative)
        return parsed.magnitude >= uint64_t{1} << 31
                   ? std::numeric_limits<int32_t>::min()
                   : -static_cast<int32_t>(parsed.magnitude);
    return parsed.magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(parsed.magnitude);
}

uint32_t StrToUL(const char* text)
{
    const ParsedInteger parsed = ParseInteger(text);
    if (parsed.magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const auto magnitude = static_cast<uint32_t>(parsed.magnitude);
    return parsed.negative ? 0u - magnitude : magnitude;
}

double AtoF(const char* text)
{
    return text ? strtod_l(text, nullptr, CLocaleHandle()) : 0.0;
}

EcvtDigits Ecvt(double value, int count)
{
    EcvtDigits result;
    count = std::clamp(count, 1, kMaxDigits);
    if (!std::isfinite(value)) {
        result.digits = NonFinite(value);
        result.negative = value < 0;
        return result;
    }
    if (value == 0)
        value = 0;  // no sign on a negative zero
    const std::string text = Scientific(value, count - 1);
    result.negative = text[0] == '-';
    for (char c : text.substr(0, text.find('e')))
        if (c >= '0' && c <= '9')
            result.digits += c;
    result.decimalPoint = ExponentOf(text) + 1;
    return result;
}

std::string Gcvt(double value, int count)
{
    count = std::clamp(count, 1, kMaxDigits);
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0)
        value = 0;
    // The form is chosen by the exponent before rounding, as the original did;
    // 30 digits cannot round a double up to the next power of ten.
    const int exponent = value == 0 ? -1 : ExponentOf(Scientific(value, 30));
    if (exponent < -1 || exponent > count - 1) {
        const std::string text = Scientific(value, count - 1);
        const size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        if (mantissa.find('.') == std::string::npos)
            mantissa += '.';
        TrimFractionZeros(mantissa);
        const int shown = ExponentOf(text);
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "e%c%03d", shown < 0 ? '-' : '+',
                      std::abs(shown));
        return mantissa + exponentText;
    }
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, count - 1 - exponent);
    std::string text(buffer, result.ptr);
    TrimFractionZeros(text);
    return text;
}

}  // namespace plat
