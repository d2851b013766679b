/*
 * Echoes messages of one fixed size over TCP, and holds the client's side of the round trip. An
 * acceptor thread gives each connection a thread of its own, which reads m_size bytes whole and
 * writes them back until either step fails. A client must send messages of that size, since after
 * a shorter one the server waits for the rest.
 */
#include "SIM/bench/TcpEcho.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sim {

namespace {

constexpr int kAcceptPollMs = 200;
constexpr int kReceiveBoundS = 5;

// No Nagle delay, and a blocking read that gives up after a bound.
void SetUpEnd(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const timeval bound{kReceiveBoundS, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
}

bool ReadWhole(int fd, char* data, size_t size)
{
    for (size_t got = 0; got < size;) {
        const ssize_t n = ::recv(fd, data + got, size - got, 0);
        // 0 means that the peer has closed, and -1 covers the passed receive bound; both end the
        // read, while a call interrupted by a signal is repeated.
        if (n <= 0 && !(n < 0 && errno == EINTR))
            return false;
        got += n > 0 ? size_t(n) : 0;
    }
    return true;
}

bool WriteWhole(int fd, const char* data, size_t size)
{
    for (size_t put = 0; put < size;) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd, data + put, size - put, MSG_NOSIGNAL);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            return false;
        put += n > 0 ? size_t(n) : 0;
    }
    return true;
}

}  // namespace

TcpEcho::TcpEcho(size_t size) : m_size(size)
{
    m_acceptor = std::thread([this] {
        while (!m_stop) {
            plat::testing::UniqueFd fd = m_listener.Accept(kAcceptPollMs);
            if (!fd.IsOpen())
                continue;
            SetUpEnd(fd.Get());
            m_servers.emplace_back([this, fd = std::move(fd)] {
                std::string buffer(m_size, '\0');
                while (ReadWhole(fd.Get(), buffer.data(), m_size) && WriteWhole(fd.Get(), buffer.data(), m_size)) {
                }
            });
        }
    });
}

TcpEcho::~TcpEcho()
{
    m_stop = true;
    // The acceptor is joined first because it adds to m_servers; after that the vector can be
    // walked without a lock.
    m_acceptor.join();
    for (auto& t : m_servers)
        t.join();  // each ends with its client's connection, or after the receive bound
}

plat::testing::UniqueFd ConnectEcho(uint16_t port)
{
    plat::testing::UniqueFd fd = plat::testing::ConnectLoopback(port);
    if (fd.IsOpen())
        SetUpEnd(fd.Get());
    return fd;
}

bool EchoRoundTrip(int fd, const std::string& message, std::string& reply)
{
    reply.resize(message.size());
    return WriteWhole(fd, message.data(), message.size()) && ReadWhole(fd, reply.data(), reply.size());
}

}  // namespace sim
