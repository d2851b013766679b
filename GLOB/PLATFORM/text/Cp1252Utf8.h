#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text lives as Windows-1252 bytes; this is the one table of its characters.
// Every byte has a character: the five bytes Windows-1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control characters of the
// same number, so every byte round-trips.
namespace plat {

ZEB_EXPORT char32_t Cp1252ToUnicode(uint8_t byte);

// Nothing for a character Windows-1252 cannot hold.
ZEB_EXPORT std::optional<uint8_t> UnicodeToCp1252(char32_t character);

// For names handed to the file system.
ZEB_EXPORT std::string Cp1252ToUtf8(std::string_view bytes);

// A character Windows-1252 cannot hold, and a byte that is no UTF-8, become '?'.
ZEB_EXPORT std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace plat
