/*
 * Writes to a descriptor without letting SIGPIPE through: send is tried first, and ENOTSOCK leads
 * to a plain write with the signal blocked.
 */
#include "PLATFORM/files/NoSigPipeWrite.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool SigPipePending()
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

ssize_t WriteWithSigPipeBlocked(int fd, const void* data, size_t len)
{
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    // A SIGPIPE already pending is not this write's to take.
    const bool pendingBefore = SigPipePending();
    const ssize_t n = ::write(fd, data, len);
    const int err = errno;
    // Pending SIGPIPEs do not queue, so one from before and one from this write are a single
    // signal, which must stay.
    if (n < 0 && err == EPIPE && !pendingBefore) {
        const timespec none{0, 0};
        // The signal is taken with a zero timeout while still blocked; restoring the mask first
        // would deliver it.
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // The calls since the write may have changed errno, and callers need the write's own value.
    errno = err;
    return n;
}

}  // namespace

long WriteNoSigPipe(int fd, const void* data, size_t len)
{
    const ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
    if (n >= 0 || errno != ENOTSOCK)
        return n;
    return WriteWithSigPipeBlocked(fd, data, len);
}

bool MayRaiseSigPipe(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

}  // namespace plat
