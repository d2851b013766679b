#pragma once

#include <cstdint>

namespace plat::testing {

// The memory the process (pid 0: this one) has resident now, in bytes; 0
// when it cannot be read (the process went).
uint64_t ResidentBytes(int pid = 0);

}  // namespace plat::testing
