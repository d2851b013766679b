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

// One read or write that does not wait: the count, 0 at the end of the line
// (reads), or -errno. A write to a socket whose peer went away gives -EPIPE,
// never SIGPIPE.
long ReadSome(int fd, void* buf, size_t max);
long WriteSome(int fd, const void* data, size_t len);

}  // namespace plat::testing
