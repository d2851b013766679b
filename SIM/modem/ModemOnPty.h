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
    // What the line sent while the modem is silent waits here.
    int Master() const { return m_pty.Master(); }
    // The carrier goes: the call ends and the line hangs up (the slave sees POLLHUP).
    void DropCarrier()
    {
        m_modem.Stop();
        m_modem.HangUpQuietly();
        m_pty.CloseMaster();
    }
    // The modem falls silent and stays on the line: its call ends without a
    // word, and nothing the line sends is read or answered.
    void Silence() { m_modem.Stop(); }
    // It serves its line again.
    void Resume() { m_modem.Start(m_pty.Master()); }

private:
    plat::testing::PtyPair m_pty;
    SimModem m_modem;
};

}  // namespace sim
