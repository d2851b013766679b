#include "PLATFORM/memory/FreeMemory.h"

#include <malloc.h>

namespace plat {

void ReleaseFreeMemory()
{
    ::malloc_trim(0);
}

}  // namespace plat
