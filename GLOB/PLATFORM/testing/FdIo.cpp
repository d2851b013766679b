/*
 * Reads and writes test descriptors in two ways: WriteAll and ReadFor loop over partial transfers
 * and interruptions, while ReadSome and WriteSome make one attempt and fold errno into the result
 * as a negative number.
 */
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/files/NoSigPipeWrite.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace plat::testing {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = plat::WriteNoSigPipe(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // A full non-blocking descriptor waits up to a second for room; the write is then
            // tried again whatever poll returned.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 1000);
            continue;
        }
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string ReadFor(int fd, size_t count, int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::string got;
    while (got.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // With ms at 0 the loop ends here before any read, even if data waits.
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;  // interrupted or timed out: the loop checks the deadline
        char buf[4096];
        // Asks for no more than is still missing, so later bytes stay in the descriptor for the
        // next call.
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - got.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

long ReadSome(int fd, void* buf, size_t max)
{
    const ssize_t n = ::read(fd, buf, max);
    return n < 0 ? -errno : long(n);
}

long WriteSome(int fd, const void* data, size_t len)
{
    // MSG_DONTWAIT keeps this one call from waiting even on a blocking socket.
    ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    // send refuses pipes and files with ENOTSOCK; those take the plain write.
    if (n < 0 && errno == ENOTSOCK)
        n = plat::WriteNoSigPipe(fd, data, len);
    return n < 0 ? -errno : long(n);
}

}  // namespace plat::testing
