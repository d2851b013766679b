/*
 * Connects to, probes and opens Unix-domain stream sockets named by a file path. The functions
 * share MakeAddress, which refuses a path before a socket is made, and they close their descriptor
 * on failure. A returned descriptor belongs to the caller.
 */
#include "PLATFORM/net/LocalSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::net {

namespace {

// Fails for an empty path or one that leaves no room for the terminator: with the 108 bytes of
// sun_path on Linux, 107 characters are the longest.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// flags are extra socket type bits; with SOCK_NONBLOCK the connect cannot wait for room in the
// listener's queue.
int Connect(const std::string& path, int flags)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int LocalConnect(const std::string& path)
{
    return Connect(path, 0);
}

// A local connect completes at once or fails with EAGAIN: it never goes on in the background.
int LocalConnectNonBlocking(const std::string& path)
{
    return Connect(path, SOCK_NONBLOCK);
}

// Makes a real connection and drops it at once, so a listener may accept a peer that is already
// gone. A file left behind by an ended program refuses the connect and counts as not listening.
bool LocalListening(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // EAGAIN: the listener's queue is full.
    const bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                           errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listening;
}

// Removes whatever file is at the path, since bind fails on an existing one. That includes the
// socket of a live listener, so a caller that must not displace one asks LocalListening first. The
// mode is set before listen, and until then connects are refused.
int LocalListen(const std::string& path, int* error)
{
    auto failed = [&](int err) {
        if (error)
            *error = err;
        return -1;
    };
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return failed(path.empty() ? ENOENT : ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(errno);
    ::unlink(path.c_str());
    // Only the owner may connect: the runtime folder of a user is not always private.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 8) != 0) {
        // Saved before close, which may change errno.
        const int err = errno;
        ::close(fd);
        return failed(err);
    }
    return fd;
}

}  // namespace plat::net
