/*
 * Cuts and matches lines in buffers bounded by a length, testing the index before each read, and
 * strips blanks from strings.
 */
#include "WVS/text/TextHelpers.h"

#include "PLATFORM/text/Ascii.h"

#include <algorithm>

using plat::IsBlank;
using plat::IsLineEnd;

std::string ReadLn(const char* data, uint32_t& consumed, uint32_t length)
{
    consumed = 0;
    if (!data)
        return {};
    uint32_t i = 0;
    while (i < length && data[i] && !IsLineEnd(data[i]))
        ++i;
    std::string line(plat::TrimBlanks(std::string_view(data, i)));
    // A run of line ends is passed as one, so empty lines vanish: "a\r\n\r\nb" gives "a" with 5
    // consumed.
    while (i < length && IsLineEnd(data[i]))
        ++i;
    if (i < length && data[i] == '\0')
        ++i;
    consumed = i;
    return line;
}

uint32_t LnMatches(const char* line, const char* word, uint32_t length, bool upper)
{
    if (!line || !word || !*word)
        return 0;
    uint32_t i = 0;
    for (const char* w = word; *w; ++w, ++i) {
        while (i < length && IsBlank(line[i]))
            ++i;
        if (i >= length || line[i] == '\0' || IsLineEnd(line[i]))
            return 0;
        const char c = upper ? plat::AsciiUpper(line[i]) : line[i];
        if (c != *w)
            return 0;
    }
    // Skipped blanks count too: "A B=" matched with "AB" gives 3.
    return i;
}

void RemoveSpacesAndTabs(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(), IsBlank), text.end());
}
