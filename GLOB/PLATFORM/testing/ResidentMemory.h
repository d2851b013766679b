#pragma once

#include <cstdint>

namespace plat::testing {

// The memory the process (pid 0: this one) has resident now, in bytes; 0
// when it cannot be read (the process went).
uint64_t ResidentBytes(int pid = 0);

// What this process holds for its own data: its resident bytes, but in a
// sanitizer build the bytes of the heap's blocks in use, since there the
// resident size also counts the sanitizer's shadow of all memory and the
// freed blocks it keeps back to catch late uses (up to 256 MiB).
uint64_t HeldBytes();

}  // namespace plat::testing
