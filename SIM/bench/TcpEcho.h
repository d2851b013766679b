#pragma once

// The plain TCP echo the redirector benchmarks compare with: over loopback,
// one thread per connection, TCP_NODELAY on both ends, whole messages of a
// fixed size read and written back with blocking calls.

#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/UniqueFd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class TcpEcho {
public:
    explicit TcpEcho(size_t size);
    ~TcpEcho();
    TcpEcho(const TcpEcho&) = delete;
    TcpEcho& operator=(const TcpEcho&) = delete;

    uint16_t Port() const { return m_listener.Port(); }

private:
    size_t m_size;
    plat::testing::LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_servers;
};

// A client connection to the echo, set up as the echo's own ends.
plat::testing::UniqueFd ConnectEcho(uint16_t port);
// Sends message whole and reads its echo whole; false on a failure or after
// the receive bound.
bool EchoRoundTrip(int fd, const std::string& message, std::string& reply);

}  // namespace sim
