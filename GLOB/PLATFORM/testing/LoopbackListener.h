#pragma once

#include "PLATFORM/testing/UniqueFd.h"

#include <cstdint>

namespace plat::testing {

// A TCP listener on 127.0.0.1 and a port the system picks, for code under
// test that connects; the test plays the server on the accepted sockets.
class LoopbackListener {
public:
    LoopbackListener();  // throws std::runtime_error when it cannot listen

    uint16_t Port() const { return m_port; }
    // The next connection, or a closed UniqueFd when none came within ms milliseconds.
    UniqueFd Accept(int ms);

private:
    UniqueFd m_listener;
    uint16_t m_port = 0;
};

// A loopback port nobody listens on at the moment of asking.
uint16_t FreeLoopbackPort();

// A loopback port held by a socket that does not listen: calls to it are
// refused, and no other socket can take the port while the object lives.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();  // throws std::runtime_error when it cannot bind

    uint16_t Port() const { return m_port; }

private:
    UniqueFd m_socket;
    uint16_t m_port = 0;
};

// A client socket connected to 127.0.0.1 at port, or a closed UniqueFd.
UniqueFd ConnectLoopback(uint16_t port);

}  // namespace plat::testing
