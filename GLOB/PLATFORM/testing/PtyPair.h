#pragma once

#include "PLATFORM/testing/UniqueFd.h"

#include <string>

namespace plat::testing {

// A pseudo-terminal pair in raw mode, standing in for a serial line: code
// under test opens SlavePath() like a serial device; the test plays the
// device on Master(). Both ends stay open as long as the pair lives, so the
// code under test may open and close the slave as often as it likes.
// A pseudo-terminal keeps baud rate and stop bits but always carries 8 data
// bits without parity, and no breaks.
class PtyPair {
public:
    PtyPair();  // throws std::runtime_error when no pseudo-terminal is available

    int Master() const { return m_master.Get(); }
    int Slave() const { return m_slave.Get(); }
    const std::string& SlavePath() const { return m_slavePath; }
    // The device goes away, as an unplugged adapter: the slave side hangs up.
    void CloseMaster() { m_master.Close(); }

private:
    UniqueFd m_master;
    UniqueFd m_slave;
    std::string m_slavePath;
};

}  // namespace plat::testing
