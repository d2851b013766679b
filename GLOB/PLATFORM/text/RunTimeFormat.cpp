#include "PLATFORM/text/RunTimeFormat.h"

#include "PLATFORM/text/FormatDirective.h"
#include "PLATFORM/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace plat {
namespace {

constexpr int kDefaultDecimals = 6;

// One conversion directive, "%" to the conversion letter.
struct Spec {
    std::string flags;
    int width = 0;
    int precision = -1;  // none given
    std::string length;
    char conversion = 0;
};

bool HasFlag(const Spec& spec, char flag)
{
    return spec.flags.find(flag) != std::string::npos;
}

// Reads a directive after its "%"; the width and precision "*" take their
// int arguments. Null at the end of a malformed one.
const char* ReadSpec(const char* at, Spec& spec, va_list& args)
{
    FormatDirective directive;
    at = ReadFormatDirective(at, directive);
    if (!at)
        return nullptr;
    spec.flags = directive.flags;
    spec.width = directive.width;
    if (directive.widthFromArgument) {
        const long long width = va_arg(args, int);
        if (width < 0)
            spec.flags += '-';  // a negative width argument means left-aligned
        spec.width = static_cast<int>(std::min<long long>(std::llabs(width), kMaxFormatWidth));
    }
    if (directive.precisionGiven) {
        spec.precision = directive.precision;
        if (directive.precisionFromArgument)  // negative: as if none was given
            spec.precision = std::min(va_arg(args, int), kMaxFormatWidth);
    }
    spec.length = directive.length;
    spec.conversion = directive.conversion;
    return at;
}

// The directive again, width and precision as numbers, for snprintf.
std::string SpecText(const Spec& spec)
{
    std::string text = "%" + spec.flags;
    if (spec.width > 0)
        text += std::to_string(spec.width);
    if (spec.precision >= 0)
        text += "." + std::to_string(spec.precision);
    return text + spec.length + spec.conversion;
}

template <typename T>
void AppendOne(std::string& out, const Spec& spec, T value)
{
    const std::string format = SpecText(spec);
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length <= 0)
        return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.pop_back();
    out += text;
}

std::string SignText(const Spec& spec, bool negative)
{
    if (negative)
        return "-";
    if (HasFlag(spec, '+'))
        return "+";
    return HasFlag(spec, ' ') ? " " : "";
}

void AppendFixed(std::string& out, const Spec& spec, double value)
{
    if (!std::isfinite(value)) {
        AppendOne(out, spec, value);  // "inf", "NAN", ... as printf writes them
        return;
    }
    const int decimals =
        spec.precision < 0 ? kDefaultDecimals : std::min(spec.precision, kMaxFixedDecimals);
    std::string digits = FixedText(std::fabs(value), decimals);
    if (decimals == 0 && HasFlag(spec, '#'))
        digits += '.';
    const std::string sign = SignText(spec, std::signbit(value));
    const size_t width = static_cast<size_t>(spec.width);
    const size_t length = sign.size() + digits.size();
    const size_t pad = width > length ? width - length : 0;
    if (HasFlag(spec, '-'))
        out += sign + digits + std::string(pad, ' ');
    else if (HasFlag(spec, '0'))
        out += sign + std::string(pad, '0') + digits;
    else
        out += std::string(pad, ' ') + sign + digits;
}

bool IsSigned(char conversion)
{
    return conversion == 'd' || conversion == 'i';
}

// Integers of every length go to snprintf as long long, cut to their length first.
void AppendInteger(std::string& out, Spec spec, va_list& args)
{
    const std::string length = spec.length;
    spec.length = "ll";
    const bool wide = length == "l" || length == "ll" || length == "q" || length == "j" ||
                      length == "z" || length == "t";  // all 64 bits here
    if (IsSigned(spec.conversion)) {
        long long value = wide ? va_arg(args, long long) : va_arg(args, int);
        if (length == "h")
            value = static_cast<short>(value);
        else if (length == "hh")
            value = static_cast<signed char>(value);
        AppendOne(out, spec, value);
        return;
    }
    unsigned long long value = wide ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
    if (length == "h")
        value = static_cast<unsigned short>(value);
    else if (length == "hh")
        value = static_cast<unsigned char>(value);
    AppendOne(out, spec, value);
}

// Takes the argument of one conversion, as printf would, and appends its text.
void AppendConversion(std::string& out, const Spec& spec, va_list& args)
{
    const char c = spec.conversion;
    const std::string& l = spec.length;
    if (c == 'f' || c == 'F') {
        if (l == "L")
            AppendOne(out, spec, va_arg(args, long double));
        else
            AppendFixed(out, spec, va_arg(args, double));
    } else if (std::strchr("eEgGaA", c)) {
        if (l == "L")
            AppendOne(out, spec, va_arg(args, long double));
        else
            AppendOne(out, spec, va_arg(args, double));
    } else if (IsSigned(c) || std::strchr("ouxX", c)) {
        AppendInteger(out, spec, args);
    } else if (c == 'c') {
        if (l == "l")
            AppendOne(out, spec, static_cast<wint_t>(va_arg(args, wint_t)));
        else
            AppendOne(out, spec, va_arg(args, int));
    } else if (c == 's') {
        if (l == "l")
            AppendOne(out, spec, va_arg(args, const wchar_t*));
        else
            AppendOne(out, spec, va_arg(args, const char*));
    } else if (c == 'p') {
        AppendOne(out, spec, va_arg(args, void*));
    } else if (c == 'n') {
        va_arg(args, void*);  // the count is not stored
    } else if (c == '%') {
        out += '%';
    } else {
        out += SpecText(spec);  // an unknown letter is text
    }
}

// Copies the text into the buffer as snprintf would; its length.
int Deliver(char* buffer, size_t size, const std::string& out)
{
    if (size > 0) {
        const size_t copied = std::min(out.size(), size - 1);
        std::memcpy(buffer, out.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(std::min<size_t>(out.size(), INT32_MAX));
}

// A format that takes its arguments by position goes to vsnprintf, with every
// width and precision held at the bound. A "*" by position cannot be held, so
// such a format is written as it stands.
int FormatByPosition(char* buffer, size_t size, const char* format, va_list args)
{
    std::string bounded;
    for (const char* at = format; *at;) {
        const char* percent = std::strchr(at, '%');
        if (!percent) {
            bounded += at;
            break;
        }
        bounded.append(at, percent + 1);
        FormatDirective directive;
        const char* next = percent[1] == '%' ? percent + 2 : ReadFormatDirective(percent + 1, directive);
        if (!next || directive.widthFromArgument || directive.precisionFromArgument)
            return Deliver(buffer, size, format);
        if (percent[1] == '%') {
            bounded += '%';
        } else {
            Spec spec{directive.flags, directive.width, directive.precisionGiven ? directive.precision : -1,
                      directive.length, directive.conversion};
            if (directive.positional)
                bounded += std::to_string(directive.position) + '$';
            bounded += SpecText(spec).substr(1);
        }
        at = next;
    }
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, size, bounded.c_str(), copy);
    va_end(copy);
    return length;
}

}  // namespace

int VFormatRunTimeFixed(char* buffer, size_t size, const char* format, va_list args)
{
    if (HasPositionalDirective(format))
        return FormatByPosition(buffer, size, format, args);
    va_list walk;
    va_copy(walk, args);
    std::string out;
    for (const char* at = format; *at;) {
        const char* percent = std::strchr(at, '%');
        if (!percent) {
            out += at;
            break;
        }
        out.append(at, percent);
        Spec spec;
        const char* next = ReadSpec(percent + 1, spec, walk);
        if (!next) {
            out += percent;  // a directive cut short is text
            break;
        }
        AppendConversion(out, spec, walk);
        at = next;
    }
    va_end(walk);
    return Deliver(buffer, size, out);
}

}  // namespace plat
