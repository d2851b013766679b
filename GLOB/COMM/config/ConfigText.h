#pragma once

#include "PLATFORM/Export.h"

#include <string>

// Small text helpers of the configuration parsers.
namespace comm {

ZEB_EXPORT bool IsBlank(char c);
ZEB_EXPORT void TrimLeft(std::string& text);
ZEB_EXPORT void TrimRight(std::string& text);
// ASCII letters only; bytes from 0x80 stay as they are.
ZEB_EXPORT std::string UpperAscii(std::string text);
ZEB_EXPORT bool IsAsciiLetter(char c);

}  // namespace comm
