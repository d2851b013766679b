#pragma once

#include "PLATFORM/testing/PtyPair.h"
#include "SIM/modem/SimModem.h"

#include <string>

namespace sim {

// A simulated modem on a pseudo-terminal of its own: code under test opens
// SlavePath() as the modem's serial device.
class ModemOnPty {
public:
    explicit ModemOnPty(int guardMs = 1000) : m_modem(guardMs) { m_modem.Start(m_pty.Master()); }

    SimModem& Modem() { return m_modem; }
    const std::string& SlavePath() const { return m_pty.SlavePath(); }
    // The carrier goes: the call ends and the line hangs up (the slave sees POLLHUP).
    void DropCarrier()
    {
        m_modem.Stop();
        m_modem.HangUpQuietly();
        m_pty.CloseMaster();
    }

private:
    plat::testing::PtyPair m_pty;
    SimModem m_modem;
};

}  // namespace sim
