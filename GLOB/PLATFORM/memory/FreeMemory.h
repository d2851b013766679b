#pragma once

#include "PLATFORM/Export.h"

namespace plat {

// Gives the heap's free pages back to the system, so that a server's
// resident size falls once a peak of load is over.
ZEB_EXPORT void ReleaseFreeMemory();

// From now on the threads share a few heaps, whose free pages a
// ReleaseFreeMemory gives back; blocks past 32 MiB come from the system and
// go back to it when they are freed. The allocator would make a heap for
// each of many threads, each keeping its free top: a server's peaks would
// stay resident. Smaller large blocks stay in the heaps: taken fresh from
// the system each time, every page of them would fault anew.
ZEB_EXPORT void ReturnFreedMemoryPromptly();

}  // namespace plat
