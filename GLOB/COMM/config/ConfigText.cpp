/*
 * Trims blanks and changes letter case for the configuration parsers by fixed character tests, so
 * the results do not depend on the locale.
 */
#include "COMM/config/ConfigText.h"

namespace comm {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void TrimLeft(std::string& text)
{
    size_t n = 0;
    while (n < text.size() && IsBlank(text[n]))
        ++n;
    text.erase(0, n);
}

void TrimRight(std::string& text)
{
    // An all-blank text brings n to 0 and becomes empty.
    size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    text.resize(n);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

}  // namespace comm
