#pragma once

#include "PLATFORM/Export.h"

#include <chrono>
#include <string>

namespace plat {

// An exclusive lock that goes with a shared-memory name, for making and
// opening the object: a second object "<name>.lock" held with flock, so the
// system drops it when its holder ends, however it ends. It lives in the same
// namespace as the object, so every process agrees on it whatever its
// environment. A maker holds it until its object is ready; an opener holding
// it that finds the object unfinished knows that its maker died.
class ZEB_EXPORT SharedMemoryLock {
public:
    SharedMemoryLock() = default;
    ~SharedMemoryLock();
    SharedMemoryLock(const SharedMemoryLock&) = delete;
    SharedMemoryLock& operator=(const SharedMemoryLock&) = delete;

    // Waits up to `wait` for another holder to let go. False when that time
    // passes, or the lock object cannot be made or is another user's.
    bool Acquire(const std::string& name, std::chrono::milliseconds wait);

private:
    int m_fd = -1;
};

}  // namespace plat
