/*
 * Measures memory from the kernel's statm file or, in sanitizer builds, from the sanitizer's own
 * allocator count.
 */
#include "PLATFORM/testing/ResidentMemory.h"

#include <fstream>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace plat::testing {

uint64_t ResidentBytes(int pid)
{
    // statm: total size, then resident pages.
    std::ifstream statm(pid == 0 ? "/proc/self/statm" : "/proc/" + std::to_string(pid) + "/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    // The file counts pages, not bytes: 300 resident pages of 4096 bytes give 1228800.
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

uint64_t HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return ResidentBytes();
#endif
}

}  // namespace plat::testing
