#include "PLATFORM/testing/OpenDescriptors.h"

#include <filesystem>
#include <iterator>

namespace plat::testing {

// The listing holds one descriptor of its own while it runs; every count
// includes it alike.
size_t OpenDescriptorCount()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return size_t(std::distance(begin(entries), end(entries)));
}

}  // namespace plat::testing
