#pragma once

#include <cstddef>

namespace plat::testing {

// How many descriptors the process has open now, for tests that catch leaks.
size_t OpenDescriptorCount();

}  // namespace plat::testing
