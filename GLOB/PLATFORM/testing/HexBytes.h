#pragma once

#include <initializer_list>
#include <string>

namespace plat::testing {

// Bytes written as hex pairs with blanks between them: "04 90 01".
std::string Hex(const std::string& text);
std::string ToHex(const std::string& bytes);
// Bytes given as numbers: ByteString({0x1E, 0, 1}).
std::string ByteString(std::initializer_list<int> bytes);

}  // namespace plat::testing
