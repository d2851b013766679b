/*
 * Converts between Windows-1252 bytes and UTF-8, with Unicode code points as the step between. One
 * table serves both directions: indexed by byte on the way out, searched by character on the way
 * back.
 */
#include "PLATFORM/text/Cp1252Utf8.h"

#include <array>

namespace plat {
namespace {

// Characters of the bytes 0x80..0x9F; the rest of the bytes are Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

void AppendUtf8(std::string& out, char32_t c)
{
    // Three bytes are enough because every character a Windows-1252 byte maps to is below 0x10000.
    // The euro sign, 0x20AC, becomes E2 82 AC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the sequence at `at` and moves past it; nothing for a byte that
// starts no well-formed sequence (then only that byte is passed).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    // The lead byte's top bits give the length; a stray continuation byte gets 0.
    const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length - 1 > text.size())
        return std::nullopt;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i - 1]);
        if ((next >> 6) != 0x2)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    at += length - 1;
    return c;
}

}  // namespace

char32_t Cp1252ToUnicode(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t(byte);
}

std::optional<uint8_t> UnicodeToCp1252(char32_t c)
{
    // 0x80 to 0x9F must go through the table: U+0081 is found there, but U+0080 is not, since byte
    // 0x80 is the euro sign.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<uint8_t>(c);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(b)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    // Enough for the whole result, as each output byte uses up at least one input byte.
    out.reserve(utf8.size());
    // No increment here: NextCodePoint advances `at` by at least one, even on a bad byte, so the
    // loop ends.
    for (size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = NextCodePoint(utf8, at);
        const std::optional<uint8_t> byte = c ? UnicodeToCp1252(*c) : std::nullopt;
        out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return out;
}

}  // namespace plat
