#include "PLATFORM/testing/ResidentMemory.h"

#include <fstream>
#include <string>

#include <unistd.h>

namespace plat::testing {

uint64_t ResidentBytes(int pid)
{
    // statm: total size, then resident pages.
    std::ifstream statm(pid == 0 ? "/proc/self/statm" : "/proc/" + std::to_string(pid) + "/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace plat::testing
