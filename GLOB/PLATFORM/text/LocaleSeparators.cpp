/*
 * Reads the decimal and thousands separators of the environment's numeric locale and turns each
 * into a single Windows-1252 byte. EnvironmentNumericSeparators starts from defaults and replaces
 * only what SeparatorToWindows1252 can convert. UsableSeparators is a separate step that the
 * caller applies to the result.
 */
#include "PLATFORM/text/LocaleSeparators.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <optional>

namespace plat {
namespace {

// Decodes one UTF-8 sequence; false when the text is not exactly one code point.
bool SingleCodePoint(const std::string& text, uint32_t& codePoint)
{
    if (text.empty())
        return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The top bits of the lead byte give the sequence length. A stray continuation byte or a
    // four-byte lead gives 0 and is refused.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    if (length == 0 || text.size() != length)
        return false;
    codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 0x2)
            return false;
        // Each continuation byte adds six bits: E2 80 AF goes 0x2, 0x80, 0x202F.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return true;
}

}  // namespace

std::optional<std::string> SeparatorToWindows1252(const std::string& utf8)
{
    uint32_t codePoint = 0;
    if (!SingleCodePoint(utf8, codePoint))
        return std::nullopt;
    if (codePoint == 0x202F)  // narrow no-break space
        return "\xA0";
    if (codePoint == 0x2019)  // right single quotation mark
        return "\x92";
    // In these two ranges Windows-1252 has the same values as Unicode; between 0x80 and 0x9F it
    // differs, so those code points are refused.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return std::string(1, static_cast<char>(codePoint));
    return std::nullopt;
}

NumericSeparators EnvironmentNumericSeparators()
{
    NumericSeparators separators{".", ""};
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (locale == locale_t(0))
        return separators;
    // nl_langinfo_l returns text owned by the locale, so both separators are converted to strings
    // of their own before freelocale.
    const std::optional<std::string> decimal = SeparatorToWindows1252(nl_langinfo_l(RADIXCHAR, locale));
    const std::optional<std::string> thousands = SeparatorToWindows1252(nl_langinfo_l(THOUSEP, locale));
    freelocale(locale);
    if (decimal)
        separators.decimal = *decimal;
    if (thousands)
        separators.thousands = *thousands;
    return separators;
}

NumericSeparators UsableSeparators(NumericSeparators separators)
{
    if (!separators.thousands.empty() && separators.thousands != separators.decimal)
        return separators;
    separators.thousands.assign(1, separators.decimal == "," ? '.' : ',');
    return separators;
}

}  // namespace plat
