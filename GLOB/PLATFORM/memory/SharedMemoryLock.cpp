/*
 * Takes an exclusive flock on a companion object by polling until a deadline. The open descriptor
 * is the lock: m_fd is set once the lock is held, and the destructor's close lets it go. The
 * companion object is not removed, so later callers lock the same one.
 */
#include "PLATFORM/memory/SharedMemoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace plat {

SharedMemoryLock::~SharedMemoryLock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
}

bool SharedMemoryLock::Acquire(const std::string& name, std::chrono::milliseconds wait)
{
    // An object that already holds its lock succeeds at once, without looking at the name.
    if (m_fd >= 0)
        return true;
    const int fd = ::shm_open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    // flock has no time-out of its own; holders keep this lock for moments only.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The deadline is tested after a failed try, so a wait of 0 still makes one attempt.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_fd = fd;
    return true;
}

}  // namespace plat
