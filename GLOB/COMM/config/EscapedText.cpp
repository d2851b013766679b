/*
 * Adds and removes backslash escapes so that delimiters can stand inside a configuration text;
 * Unescape undoes Escape when both get the same specials.
 */
#include "COMM/config/EscapedText.h"

#include <cstring>

namespace comm {

namespace {
bool IsSpecial(char c, const char* specials)
{
    // strchr also finds the terminating null, so '\0' is excluded by hand.
    return c == '\\' || (c != '\0' && std::strchr(specials, c) != nullptr);
}
}  // namespace

std::string Escape(const std::string& text, const char* specials)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsSpecial(c, specials ? specials : ""))
            out += '\\';
        out += c;
    }
    return out;
}

std::string Unescape(const std::string& text, const char* specials)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] == '\\' && i + 1 < text.size();
        if (pair && (!specials || IsSpecial(text[i + 1], specials))) {
            // The ++i uses up both characters, so the second backslash of a pair cannot open
            // another.
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

bool EndsInEscape(const std::string& text)
{
    size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == '\\')
        ++run;
    return run % 2 == 1;
}

}  // namespace comm
