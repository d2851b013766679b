#pragma once

#include "PLATFORM/Export.h"

namespace plat {

// Gives the heap's free pages back to the system, so that a server's
// resident size falls once a peak of load is over.
ZEB_EXPORT void ReleaseFreeMemory();

// From now on large blocks come from the system and go back to it when they
// are freed, each heap gives back its free top past a small size, and the
// threads share a few heaps. The allocator's own bounds grow with the blocks
// freed (to 32 MiB a block and 64 MiB a thread's heap) and it makes a heap
// for each of many threads: a server's peaks would stay resident, where no
// later trim of the free lists reaches them.
ZEB_EXPORT void ReturnFreedMemoryPromptly();

}  // namespace plat
