#include "PLATFORM/testing/OpenDescriptors.h"

#include <filesystem>
#include <iterator>
#include <string>

namespace plat::testing {

// The listing holds one descriptor of its own while it runs; every count
// includes it alike.
size_t OpenDescriptorCount(int pid)
{
    const std::string folder = pid == 0 ? "/proc/self/fd" : "/proc/" + std::to_string(pid) + "/fd";
    const std::filesystem::directory_iterator entries(folder);
    return size_t(std::distance(begin(entries), end(entries)));
}

}  // namespace plat::testing
