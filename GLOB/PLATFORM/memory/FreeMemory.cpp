#include "PLATFORM/memory/FreeMemory.h"

#include <malloc.h>

namespace plat {

namespace {

// The allocator's own highest bounds, fixed from the start. Lower ones cost
// each large packet fresh pages from the system at every copy of its way
// (assembly, queue, reply), a page fault for each 4 KiB: large replies took
// ten times the CPU of their bytes' way through the kernel.
constexpr int kLargeBlockBytes = 32 << 20;
constexpr int kKeptTopBytes = 64 << 20;
constexpr int kHeaps = 2;

}  // namespace

void ReleaseFreeMemory()
{
    ::malloc_trim(0);
}

void ReturnFreedMemoryPromptly()
{
    // Fixed bounds also end the allocator's raising of them.
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    ::mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    // A heap per thread (up to eight a core) would each keep its free top,
    // which no trim gives back: hundreds of threads of a crowd that went
    // would leave a quarter of a megabyte each.
    ::mallopt(M_ARENA_MAX, kHeaps);
}

}  // namespace plat
