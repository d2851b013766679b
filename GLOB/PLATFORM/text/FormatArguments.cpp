#include "PLATFORM/text/FormatArguments.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {
namespace {

// What one conversion takes from the argument list, as va_arg sees it.
enum class Argument { Int, Long, LongLong, Size, IntMax, PtrDiff, Double, LongDouble, String, WideString, WideChar, Pointer, Unknown };

bool IsOneOf(char c, std::string_view set)
{
    return c != '\0' && set.find(c) != std::string_view::npos;
}

Argument IntegerArgument(std::string_view length)
{
    if (length == "l")
        return Argument::Long;
    if (length == "ll" || length == "q")
        return Argument::LongLong;
    if (length == "z")
        return Argument::Size;
    if (length == "j")
        return Argument::IntMax;
    if (length == "t")
        return Argument::PtrDiff;
    return length.empty() || length == "h" || length == "hh" ? Argument::Int : Argument::Unknown;
}

Argument ConversionArgument(char conversion, std::string_view length)
{
    if (IsOneOf(conversion, "diouxX"))
        return IntegerArgument(length);
    if (IsOneOf(conversion, "fFeEgGaA"))
        return length == "L" ? Argument::LongDouble : length.empty() || length == "l" ? Argument::Double : Argument::Unknown;
    if (conversion == 'c')
        return length.empty() ? Argument::Int : length == "l" ? Argument::WideChar : Argument::Unknown;
    if (conversion == 's')
        return length.empty() ? Argument::String : length == "l" ? Argument::WideString : Argument::Unknown;
    if (conversion == 'p' && length.empty())
        return Argument::Pointer;
    return Argument::Unknown;
}

// The arguments in order; nothing for a positional or unknown conversion.
std::optional<std::vector<Argument>> ArgumentsOf(std::string_view text)
{
    std::vector<Argument> arguments;
    size_t at = 0;
    auto next = [&] { return at < text.size() ? text[at] : '\0'; };
    auto skipDigits = [&] {
        while (next() >= '0' && next() <= '9')
            ++at;
    };
    auto starOrDigits = [&] {
        if (next() == '*') {
            arguments.push_back(Argument::Int);
            ++at;
        }
        skipDigits();
    };
    while ((at = text.find('%', at)) != std::string_view::npos) {
        ++at;
        if (next() == '%') {
            ++at;
            continue;
        }
        const size_t start = at;
        skipDigits();
        if (next() == '$')
            return std::nullopt;
        at = start;
        while (IsOneOf(next(), "-+ #0'"))
            ++at;
        starOrDigits();
        if (next() == '.') {
            ++at;
            starOrDigits();
        }
        if (next() == '$')
            return std::nullopt;  // "%*1$d"
        std::string length;
        while (IsOneOf(next(), "hlLqjzt"))
            length += text[at++];
        const char conversion = next();
        const Argument argument = ConversionArgument(conversion, length);
        if (argument == Argument::Unknown)
            return std::nullopt;  // "%n", "%S", "%m" or a text that ends in "%"
        arguments.push_back(argument);
        ++at;
    }
    return arguments;
}

}  // namespace

bool MayReplaceFormat(std::string_view text, std::string_view reference)
{
    const std::optional<std::vector<Argument>> wanted = ArgumentsOf(reference);
    if (!wanted)
        return true;
    const std::optional<std::vector<Argument>> given = ArgumentsOf(text);
    return given && *wanted == *given;
}

}  // namespace plat
