#pragma once

#include "PLATFORM/testing/UniqueFd.h"

namespace plat::testing {

// A connected pair of stream sockets, standing in for a line between two
// peers in one process.
class SocketPair {
public:
    SocketPair();  // throws std::runtime_error when no socket is left

    int First() const { return m_first.Get(); }
    int Second() const { return m_second.Get(); }

private:
    UniqueFd m_first;
    UniqueFd m_second;
};

}  // namespace plat::testing
