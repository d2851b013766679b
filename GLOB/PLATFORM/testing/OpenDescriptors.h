#pragma once

#include <cstddef>

namespace plat::testing {

// How many descriptors the process (pid 0: this one) has open now, for
// tests that catch leaks.
size_t OpenDescriptorCount(int pid = 0);

}  // namespace plat::testing
