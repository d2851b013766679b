#include "PLATFORM/testing/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <stdexcept>

namespace plat::testing {
namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

LoopbackListener::LoopbackListener()
    : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // Port 0 lets the kernel choose; getsockname then writes the chosen port into the same
    // address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (!m_listener.IsOpen() ||
        ::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener.Get(), 16) != 0 ||
        ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on the loopback interface");
    m_port = ntohs(address.sin_port);
}

// Bound but never listening: connections are refused, and the port stays taken so that no other
// program can start to answer on it.
RefusingLoopbackPort::RefusingLoopbackPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (!m_socket.IsOpen() ||
        ::bind(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot bind on the loopback interface");
    m_port = ntohs(address.sin_port);
}

UniqueFd LoopbackListener::Accept(int ms)
{
    pollfd p{m_listener.Get(), POLLIN, 0};
    // poll bounds the wait, as accept4 on this blocking socket would otherwise wait without end.
    if (::poll(&p, 1, ms) != 1)
        return UniqueFd();
    return UniqueFd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
}

UniqueFd ConnectLoopback(uint16_t port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port);
    if (!socket.IsOpen() ||
        ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return UniqueFd();
    return socket;
}

uint16_t FreeLoopbackPort()
{
    // The temporary listener is gone once the port is read, so nothing reserves the number for the
    // caller.
    return LoopbackListener().Port();
}

}  // namespace plat::testing
