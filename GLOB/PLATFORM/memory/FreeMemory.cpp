#include "PLATFORM/memory/FreeMemory.h"

#include <malloc.h>

namespace plat {

namespace {

constexpr int kLargeBlockBytes = 256 << 10;
constexpr int kKeptTopBytes = 1 << 20;

}  // namespace

void ReleaseFreeMemory()
{
    ::malloc_trim(0);
}

void ReturnLargeBlocksAtOnce()
{
    // Fixed bounds also end the allocator's raising of them.
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    ::mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
}

}  // namespace plat
