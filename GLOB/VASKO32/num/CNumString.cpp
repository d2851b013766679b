/*
 * Lays out floating-point numbers as plain decimal text and reads such text back. A constructor
 * copies the separators, FormatDigits places the point in a string of digits, and ApplyDecimals
 * then cuts or pads the fraction if a fixed count is asked for. The system separators are shared
 * by all threads behind a mutex.
 */
#include "VASKO32/num/CNumString.h"

#include "PLATFORM/text/LocaleSeparators.h"
#include "PLATFORM/text/Numbers.h"

#include <cmath>
#include <mutex>

namespace {

constexpr int kEcvtDigits = 15;      // as the run-time delivers them
constexpr int kShownDigits = 14;     // the 15th is dropped without rounding
constexpr double kZeroLimit = 2.220446e-16;

struct Separators {
    std::string decimal = ".";
    std::string thousands = ",";
};

std::mutex g_separatorsMutex;
Separators g_systemSeparators;

Separators SeparatorsFor(bool systemSeparators)
{
    if (!systemSeparators)
        return {};
    std::lock_guard lock(g_separatorsMutex);
    return g_systemSeparators;
}

// Splits off the last three digits and recurses on the rest: "1234567" gives "1234" and "567",
// then "1", "234" and "567", joined as "1,234,567".
std::string Group(const std::string& digits, const std::string& separator)
{
    if (digits.size() <= 3)
        return digits;
    return Group(digits.substr(0, digits.size() - 3), separator) + separator +
           digits.substr(digits.size() - 3);
}

void DropTrailingZeros(std::string& digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

// The decimal point position d counts the digits before the point: 1234.5 has d = 4, so the digits
// split into "1234" and "5" once the zeros are dropped.
std::string FormatDigits(double value, const Separators& separators, bool group)
{
    plat::EcvtDigits ecvt = plat::Ecvt(value, kEcvtDigits);
    if (!std::isfinite(value))
        return ecvt.digits;
    // Cutting shows in 2.0/3: the 15 digits end in 7, but the text is "0." and fourteen sixes.
    std::string digits = ecvt.digits.substr(0, kShownDigits);
    const int d = ecvt.decimalPoint;
    std::string text;
    if (d >= 1) {
        // Large values need filling up: 1e20 has d = 21, so 7 zeros follow the 14 digits. Without
        // them substr below would start past the end and throw.
        if (digits.size() < static_cast<size_t>(d))
            digits.append(static_cast<size_t>(d) - digits.size(), '0');
        std::string integer = digits.substr(0, static_cast<size_t>(d));
        std::string fraction = digits.substr(static_cast<size_t>(d));
        DropTrailingZeros(fraction);
        text = group ? Group(integer, separators.thousands) : integer;
        if (!fraction.empty())
            text += separators.decimal + fraction;
    } else if (d < 0) {
        // 0.00123 has d = -2 and digits "123", giving "0." + "00" + "123".
        DropTrailingZeros(digits);
        text = "0" + separators.decimal + std::string(static_cast<size_t>(-d), '0') + digits;
    } else if (std::fabs(value) >= kZeroLimit) {
        DropTrailingZeros(digits);
        text = "0" + separators.decimal + digits;
    } else {
        text = "0";
    }
    return ecvt.negative ? "-" + text : text;
}

// Cuts without rounding: with 2 decimals "1.239" becomes "1.23", "1.5" becomes "1.50" and "7"
// becomes "7.00". A negative count would turn into a huge size_t; the constructor keeps it out.
void ApplyDecimals(std::string& text, const std::string& separator, int decimals)
{
    const size_t at = text.rfind(separator);  // never one of the thousands
    if (at == std::string::npos) {
        text += separator + std::string(static_cast<size_t>(decimals), '0');
        return;
    }
    const size_t present = text.size() - at - separator.size();
    if (present > static_cast<size_t>(decimals))
        text.resize(at + separator.size() + static_cast<size_t>(decimals));
    else
        text.append(static_cast<size_t>(decimals) - present, '0');
}

}  // namespace

CNumString::CNumString(double value, bool systemSeparators, _CNumStringFlags* flags)
{
    const _CNumStringFlags chosen = flags ? *flags : _CNumStringFlags{};
    const Separators separators = SeparatorsFor(systemSeparators);
    std::string text = FormatDigits(value, separators, chosen.groupThousands);
    if (chosen.decimals >= 0 && std::isfinite(value))
        ApplyDecimals(text, separators.decimal, chosen.decimals);
    assign(text);
}

// Widening exposes the float's own error: 0.1f shows as "0.10000000149011".
CNumString::CNumString(float value, bool systemSeparators, _CNumStringFlags* flags)
    : CNumString(static_cast<double>(value), systemSeparators, flags)
{
}

CNumString::CNumString(int32_t value, bool) : std::string(std::to_string(value))
{
}

// The first "." or "," is taken as the decimal point, so "1,5" gives 1.5 and a grouped "1,234"
// gives 1.234. A second separator, a trailing blank or an exponent makes it fail.
int CNumString::CvtToFloat(float* out) const
{
    size_t at = find_first_not_of(' ');
    if (at == npos)
        return 0;
    if ((*this)[at] == '-' || (*this)[at] == '+')
        ++at;
    std::string number = substr(0, at);
    bool separatorSeen = false;
    bool digitSeen = false;
    for (; at < size(); ++at) {
        const char c = (*this)[at];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
            number += c;
        } else if ((c == '.' || c == ',') && !separatorSeen) {
            separatorSeen = true;
            number += '.';
        } else {
            return 0;
        }
    }
    if (!digitSeen)
        return 0;  // a lone sign or separator is no number
    const float value = plat::NarrowToFloat(plat::AtoF(number.c_str()));
    if (std::isinf(value))
        return 0;  // no float holds it
    if (out)
        *out = value;
    return 1;
}

CNumString::operator int32_t() const
{
    return plat::AtoI(c_str());
}

namespace vasko32 {

void SetSystemSeparators(const std::string& decimal, const std::string& thousands)
{
    // Worked out before locking; both separators are then replaced together, so a reader cannot
    // get a mixed pair.
    const plat::NumericSeparators usable = plat::UsableSeparators({decimal, thousands});
    std::lock_guard lock(g_separatorsMutex);
    g_systemSeparators = {usable.decimal, usable.thousands};
}

}  // namespace vasko32
