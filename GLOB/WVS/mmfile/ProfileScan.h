#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zebutil {

// Looks a key up in INI text: the first section of that name (compared
// upper-cased, by ASCII rules), then the first line of it that holds the key
// (without regard to case) before "=". Returns the text after the "=", as it
// stands; nothing when the section or key is not there. No comment syntax.
std::optional<std::string> FindProfileValue(std::string_view text, const char* section, const char* key);

// Trims the value, then strips one pair of enclosing quotes (' or ").
std::string UnquoteProfileValue(std::string_view value);

}  // namespace zebutil
