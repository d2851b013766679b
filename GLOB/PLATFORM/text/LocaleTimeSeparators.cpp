/*
 * Finds the date and time separators of the environment's time locale by taking the first literal
 * character of its date and time formats. SeparatorOr chains FirstLiteralOfTimeFormat with the
 * Windows-1252 conversion and uses the fallback when either yields nothing.
 */
#include "PLATFORM/text/LocaleTimeSeparators.h"

#include "PLATFORM/text/LocaleSeparators.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <optional>

namespace plat {
namespace {

// Flags, width and modifiers that may stand between '%' and the conversion.
bool PartOfConversion(char c)
{
    return std::strchr("_-0^#EO123456789", c) != nullptr;
}

std::string SeparatorOr(const std::string& format, const char* fallback)
{
    const std::optional<std::string> separator = SeparatorToWindows1252(FirstLiteralOfTimeFormat(format));
    return separator ? *separator : fallback;
}

}  // namespace

// Skips whole conversions until a character stands outside one: in "%d.%m.%Y" it passes "%d" and
// returns ".", while "%r" alone gives an empty string.
std::string FirstLiteralOfTimeFormat(const std::string& format)
{
    size_t at = 0;
    while (at < format.size()) {
        if (format[at] != '%')
            break;
        ++at;
        while (at < format.size() && PartOfConversion(format[at]))
            ++at;
        if (at < format.size() && format[at] == '%')
            return "%";  // "%%" is a literal percent sign
        // Steps over the conversion letter. After a lone "%" at the end this moves past the size,
        // hence the >= test below.
        ++at;
    }
    if (at >= format.size())
        return {};
    // One character: the lead byte and its continuation bytes.
    size_t end = at + 1;
    while (end < format.size() && (static_cast<unsigned char>(format[end]) & 0xC0) == 0x80)
        ++end;
    return format.substr(at, end - at);
}

TimeSeparators EnvironmentTimeSeparators()
{
    const locale_t locale = newlocale(LC_TIME_MASK, "", locale_t(0));
    if (locale == locale_t(0))
        return {".", ":"};
    // Both formats must be read before freelocale, since their text belongs to the locale.
    TimeSeparators separators{SeparatorOr(nl_langinfo_l(D_FMT, locale), "."),
                              SeparatorOr(nl_langinfo_l(T_FMT, locale), ":")};
    freelocale(locale);
    return separators;
}

}  // namespace plat
