/*
 * Waits on one descriptor through WaitForAny, with an empty list of events.
 */
#include "PLATFORM/sync/ReadableWithin.h"

#include "PLATFORM/sync/Event.h"

#include <span>

namespace plat {

bool ReadableWithin(int fd, uint32_t ms)
{
    WaitFd wanted{fd};
    return WaitForAny({}, std::span<WaitFd>(&wanted, 1), ms) == WAIT_OBJECT_0;
}

}  // namespace plat
