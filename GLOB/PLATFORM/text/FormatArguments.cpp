#include "PLATFORM/text/FormatArguments.h"

#include "PLATFORM/text/FormatDirective.h"

#include <cstring>
#include <map>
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

// What a format reads. `printf` false: a conversion no printf knows ("%1" is
// Qt's, and such a text is never formatted); `arguments` empty then and when
// the format reads something a text may not (a "%n", positions mixed with
// order, a "*" by position).
struct Reading {
    bool printf = true;
    std::optional<std::vector<Argument>> arguments;
};

// The arguments of a format whose directives all take them by position, in
// the order of their positions; nothing when a position is missing, taken
// twice as different things, or comes from a "*".
std::optional<std::vector<Argument>> ByPosition(const std::vector<std::pair<FormatDirective, Argument>>& directives)
{
    std::map<int, Argument> taken;
    for (const auto& [directive, argument] : directives) {
        if (!directive.positional || directive.position < 1 || directive.widthFromArgument ||
            directive.precisionFromArgument)
            return std::nullopt;
        const auto [at, added] = taken.emplace(directive.position, argument);
        if (!added && at->second != argument)
            return std::nullopt;
    }
    std::vector<Argument> arguments;
    for (const auto& [position, argument] : taken) {
        if (position != int(arguments.size()) + 1)
            return std::nullopt;
        arguments.push_back(argument);
    }
    return arguments;
}

// Reads the format with the formatter's own parser, up to its first zero
// byte as the formatter does.
Reading ReadingOf(std::string_view text)
{
    const std::string format(text.substr(0, text.find('\0')));
    std::vector<std::pair<FormatDirective, Argument>> directives;
    bool byPosition = false;
    std::optional<Reading> unreadable;
    ForEachFormatDirective(format.c_str(), [&](const FormatDirective& directive, bool read) {
        const Argument argument = read ? ConversionArgument(directive.conversion, directive.length) : Argument::Unknown;
        if (argument == Argument::Unknown) {
            unreadable = Reading{directive.conversion == 'n', std::nullopt};  // "%n", "%S", "%m", a "%" at the end
            return false;
        }
        if (directive.width > kMaxReplacingFormatWidth || directive.precision > kMaxReplacingFormatWidth) {
            unreadable = Reading{true, std::nullopt};
            return false;
        }
        byPosition = byPosition || directive.TakesByPosition();
        directives.emplace_back(directive, argument);
        return true;
    });
    if (unreadable)
        return *unreadable;
    if (byPosition)
        return {true, ByPosition(directives)};
    std::vector<Argument> arguments;
    for (const auto& [directive, argument] : directives) {
        if (directive.widthFromArgument)
            arguments.push_back(Argument::Int);
        if (directive.precisionFromArgument)
            arguments.push_back(Argument::Int);
        arguments.push_back(argument);
    }
    return {true, arguments};
}

}  // namespace

bool MayReplaceFormat(std::string_view text, std::string_view reference)
{
    // A translation reads its arguments in order: a "$" the built-in text
    // lacks is refused, as a position or as a plain character.
    if (text.find('$') != std::string_view::npos && reference.find('$') == std::string_view::npos)
        return false;
    const Reading wanted = ReadingOf(reference);
    if (!wanted.printf)
        return true;
    const Reading given = ReadingOf(text);
    return wanted.arguments && given.arguments && *wanted.arguments == *given.arguments;
}

}  // namespace plat
