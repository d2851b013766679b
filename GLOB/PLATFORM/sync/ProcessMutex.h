#pragma once

#include "PLATFORM/Export.h"

namespace plat {

// A mutex that lives in memory several processes share (a SharedMemory
// block) and that a holder's death does not leave locked for good. It is
// plain bytes, so it can sit at a fixed place of a shared layout; it has no
// constructor: whoever makes the memory sets it up with Init.
class ZEB_EXPORT ProcessMutex {
public:
    // Once, on zeroed memory, before another process can see it.
    bool Init();
    // Waits without time-out; when the holder died, takes the mutex over and
    // makes it usable again. False when it cannot be taken.
    bool Lock();
    void Unlock();

private:
    alignas(8) unsigned char m_storage[64];
};

}  // namespace plat
