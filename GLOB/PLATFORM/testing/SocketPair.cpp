/*
 * Makes two connected local stream sockets, closed on exec, and gives each to a member that closes
 * it.
 */
#include "PLATFORM/testing/SocketPair.h"

#include <sys/socket.h>

#include <stdexcept>

namespace plat::testing {

SocketPair::SocketPair()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::runtime_error("socketpair failed");
    m_first = UniqueFd(fds[0]);
    m_second = UniqueFd(fds[1]);
}

}  // namespace plat::testing
