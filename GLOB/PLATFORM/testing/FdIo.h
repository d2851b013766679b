#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::testing {

// Writes every byte; false when the descriptor fails.
bool WriteAll(int fd, std::string_view bytes);

// Reads until count bytes have arrived, the peer closes or ms milliseconds
// have passed, and returns what arrived.
std::string ReadFor(int fd, size_t count, int ms);

}  // namespace plat::testing
