#pragma once

#include <string>

// Small text helpers of the configuration parsers.
namespace comm {

bool IsBlank(char c);
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
// ASCII letters only; bytes from 0x80 stay as they are.
std::string UpperAscii(std::string text);
bool IsAsciiLetter(char c);

}  // namespace comm
