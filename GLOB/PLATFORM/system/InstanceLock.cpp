#include "PLATFORM/system/InstanceLock.h"

#include "PLATFORM/files/PrivateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace plat {

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::Acquire(const std::string& name)
{
    Release();
    m_error = 0;
    const std::string path = LockPath(name);
    if (path.empty()) {
        m_error = ENOENT;
        return false;
    }
    // Close-on-exec, so a program started by the holder does not keep the lock alive.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno == EWOULDBLOCK ? 0 : errno;
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release()
{
    // The file stays: removing it would let a second holder lock a new file
    // while a third still holds the old one.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

std::string InstanceLock::RuntimeDir()
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return dir;
    // /tmp is everyone's: a lock file there could be taken or replaced by another user.
    const std::string own = "/tmp/zeb-" + std::to_string(geteuid());
    return MakePrivateFolder(own) ? own : std::string();
}

std::string InstanceLock::LockPath(const std::string& name)
{
    const std::string folder = RuntimeDir();
    if (folder.empty())
        return {};
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    return folder + "/" + file + ".lock";
}

}  // namespace plat
