#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// A lock that one holder at a time may have across all processes of the
// user: a file "<name>.lock" in the runtime folder, held with flock. The
// system drops it when the holder ends, however it ends.
class ZEB_EXPORT InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder (another object or process) has the lock or
    // the file cannot be opened (then Error tells why); never waits.
    bool Acquire(const std::string& name);
    // The errno value of the last failed Acquire; 0 after success or when
    // another holder has the lock.
    int Error() const { return m_error; }
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // $XDG_RUNTIME_DIR when set, else the user's own /tmp/zeb-<uid> (made with
    // mode 0700); empty when that folder is another user's or no folder.
    static std::string RuntimeDir();
    // The lock file of a name; a '/' in the name becomes '_'. Empty without a
    // runtime folder.
    static std::string LockPath(const std::string& name);

private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace plat
