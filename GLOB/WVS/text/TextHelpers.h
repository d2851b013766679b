#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// The line at the start of data: the characters before the first zero byte,
// "\r" or "\n" (or before length), trimmed of blanks. consumed is set to the
// line's length plus the line ends behind it, plus one zero byte if one
// follows them; never more than length.
ZEB_EXPORT std::string ReadLn(const char* data, uint32_t& consumed, uint32_t length);

// Compares word with the line character by character, skipping blanks of the
// line before each one; with upper set the line's ASCII letters are upper-cased
// first (word is given in upper case). Returns the line characters passed when
// the whole word matched, else 0 (also for an empty word or at a zero byte,
// "\r", "\n" or the end of length).
ZEB_EXPORT uint32_t LnMatches(const char* line, const char* word, uint32_t length, bool upper);

// Trims the text, then removes every blank inside it.
ZEB_EXPORT void RemoveSpacesAndTabs(std::string& text);
