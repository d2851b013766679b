#pragma once

#include <string>

namespace plat::testing {

// Bytes written as hex pairs with blanks between them: "04 90 01".
std::string Hex(const std::string& text);
std::string ToHex(const std::string& bytes);

}  // namespace plat::testing
