#pragma once

#include <string>

// Backslash escaping of configuration texts.
namespace comm {

// Puts a backslash before every character of text that is in specials or is a backslash.
std::string Escape(const std::string& text, const char* specials);
// Removes the backslash of each backslash pair: of every pair when specials is
// null, else only of pairs whose second character is in specials or is a
// backslash. A backslash at the very end stays.
std::string Unescape(const std::string& text, const char* specials);
// Whether text ends in an odd run of backslashes, which escapes the
// character that follows it (an even run is escaped backslashes).
bool EndsInEscape(const std::string& text);

}  // namespace comm
