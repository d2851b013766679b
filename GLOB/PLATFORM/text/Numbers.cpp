#include "PLATFORM/text/Numbers.h"

#include "PLATFORM/text/CLocale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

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
    uint32_t wrapped = 0;    // the digits modulo 2^32
};

ParsedInteger ParseInteger(std::string_view text)
{
    ParsedInteger parsed;
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        parsed.negative = text[i++] == '-';
    constexpr uint64_t kCap = uint64_t{1} << 33;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<uint32_t>(text[i] - '0');
        parsed.magnitude = std::min(parsed.magnitude * 10 + digit, kCap);
        parsed.wrapped = parsed.wrapped * 10u + digit;
    }
    return parsed;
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

// A finite value as significant digits d1 d2 ... and the exponent of d1.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Enough digits to write any double exactly.
constexpr int kExactPrecision = 767;

// At least as many significant digits as the exact value has, so that
// printing that many rounds nothing. value = m * 2^k with m odd: for k >= 0 an
// integer of at most 309 digits; for k < 0 the integer m * 5^-k over 10^-k,
// whose digit count is the bound (it ends in 5, so no zeros to spare).
int ExactDigitsBound(double value)
{
    int exponent = 0;
    auto mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(std::fabs(value), &exponent), 53));
    exponent -= 53;
    if (mantissa == 0)
        return 1;
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    const double bits = std::log2(static_cast<double>(mantissa)) + 1;
    const double digits = exponent >= 0 ? (bits + exponent) * std::log10(2.0)
                                        : bits * std::log10(2.0) - exponent * std::log10(5.0);
    return std::min(static_cast<int>(digits) + 2, kExactPrecision + 1);
}

// All digits of the exact binary value; zero is one "0" with exponent 0.
Decimal ExactDecimal(double value)
{
    char buffer[kExactPrecision + 16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, ExactDigitsBound(value) - 1);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    Decimal decimal;
    decimal.negative = text.front() == '-';
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            decimal.digits += c;
    size_t exponentAt = e + 1;
    if (text[exponentAt] == '+')
        ++exponentAt;
    std::from_chars(text.data() + exponentAt, text.data() + text.size(), decimal.exponent);
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0')
        decimal.digits.pop_back();
    return decimal;
}

// Cuts the digits to `count` and rounds by the next digit, 5 or more up; a
// carry out of the first digit raises the exponent. `count` may be 0 (the
// first digit decides between "1" one place up and "0").
void RoundByNextDigit(Decimal& decimal, size_t count)
{
    const bool up = count < decimal.digits.size() && decimal.digits[count] >= '5';
    decimal.digits.resize(count, '0');
    if (!up)
        return;
    size_t i = count;
    while (i > 0 && decimal.digits[i - 1] == '9')
        decimal.digits[--i] = '0';
    if (i > 0) {
        ++decimal.digits[i - 1];
        return;
    }
    decimal.digits = count == 0 ? "1" : "1" + decimal.digits.substr(1);
    ++decimal.exponent;
}

// The digits the original run-time works from: the exact value rounded half
// up to 17 significant digits; zero gives seventeen "0"s.
constexpr size_t kRunTimeDigits = 17;

Decimal RunTimeDecimal(Decimal exact)
{
    RoundByNextDigit(exact, kRunTimeDigits);
    return exact;
}

// The run-time's digits rounded again to `count`; beyond 17 digits come "0"s.
Decimal RunTimeDigits(Decimal exact, int count)
{
    Decimal decimal = RunTimeDecimal(std::move(exact));
    RoundByNextDigit(decimal, static_cast<size_t>(count));
    return decimal;
}

// digits x 10^(exponent + 1 - digits.size()) written with `decimals` places;
// the value must need no more places than that.
std::string PlaceDigits(const Decimal& decimal, int decimals)
{
    std::string scaled = decimal.digits;
    const int shift = decimal.exponent + 1 - static_cast<int>(scaled.size()) + decimals;
    scaled.append(static_cast<size_t>(std::max(shift, 0)), '0');
    if (scaled.size() <= static_cast<size_t>(decimals))
        scaled.insert(0, static_cast<size_t>(decimals) + 1 - scaled.size(), '0');
    if (decimals > 0)
        scaled.insert(scaled.size() - static_cast<size_t>(decimals), 1, '.');
    return decimal.negative ? "-" + scaled : scaled;
}

}  // namespace

int32_t ParseInt(std::string_view text, IntOverflow overflow)
{
    const ParsedInteger parsed = ParseInteger(text);
    if (overflow == IntOverflow::Wrap)
        return static_cast<int32_t>(parsed.negative ? 0u - parsed.wrapped : parsed.wrapped);
    if (parsed.negative)
        return parsed.magnitude >= uint64_t{1} << 31
                   ? std::numeric_limits<int32_t>::min()
                   : -static_cast<int32_t>(parsed.magnitude);
    return parsed.magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(parsed.magnitude);
}

int32_t AtoI(const char* text)
{
    return text ? ParseInt(text, IntOverflow::Saturate) : 0;
}

uint32_t StrToUL(const char* text)
{
    const ParsedInteger parsed = ParseInteger(text ? text : "");
    if (parsed.magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const auto magnitude = static_cast<uint32_t>(parsed.magnitude);
    return parsed.negative ? 0u - magnitude : magnitude;
}

double AtoF(const char* text)
{
    return text ? strtod_l(text, nullptr, CLocaleHandle()) : 0.0;
}

float NarrowToFloat(double value)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr double kOverflow = 0x1.ffffffp127;  // kLargest and half a unit
    if (std::fabs(value) >= kOverflow)
        return static_cast<float>(std::copysign(std::numeric_limits<double>::infinity(), value));
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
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
    const Decimal decimal = RunTimeDigits(ExactDecimal(value), count);
    result.digits = decimal.digits;
    result.decimalPoint = decimal.exponent + 1;
    result.negative = decimal.negative;
    return result;
}

std::string Gcvt(double value, int count)
{
    count = std::clamp(count, 1, kMaxDigits);
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0)
        return "0.";
    // The form is chosen by the exponent before rounding, as the original did.
    Decimal exact = ExactDecimal(value);
    const int exponent = exact.exponent;
    const Decimal decimal = RunTimeDigits(std::move(exact), count);
    if (exponent >= -1 && exponent <= count - 1) {
        std::string text = PlaceDigits(decimal, count - 1 - exponent);
        TrimFractionZeros(text);
        return text;
    }
    std::string mantissa = decimal.digits.substr(0, 1) + "." + decimal.digits.substr(1);
    TrimFractionZeros(mantissa);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%03d", decimal.exponent < 0 ? '-' : '+',
                  std::abs(decimal.exponent));
    return (decimal.negative ? "-" : "") + mantissa + exponentText;
}

std::string FixedText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    if (!std::isfinite(value))
        return NonFinite(value);
    const bool negative = std::signbit(value);
    Decimal decimal = RunTimeDecimal(ExactDecimal(std::fabs(value)));
    const int count = decimal.exponent + 1 + decimals;
    if (count < 0)
        decimal = Decimal{};
    else
        RoundByNextDigit(decimal, static_cast<size_t>(count));
    if (decimal.digits.empty())
        decimal = Decimal{false, "0", 0};
    decimal.negative = negative;
    return PlaceDigits(decimal, decimals);
}

}  // namespace plat
