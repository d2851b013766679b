#pragma once

#include "PLATFORM/testing/SocketPair.h"
#include "SIM/modem/SimModem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

// A call to a simulated recorder: the recorder serves one end of a socket
// pair, its answers come back from the other.
class RecorderEnd : public CallEnd {
public:
    RecorderEnd(SimModem& modem, uint64_t call, std::shared_ptr<SimRecorder> recorder);
    ~RecorderEnd() override { HangUp(); }

    void Deliver(const std::string& bytes) override;
    void HangUp() override;

private:
    std::shared_ptr<SimRecorder> m_recorder;
    plat::testing::SocketPair m_pair;
    LineServer m_answers;
};

// A call to another simulated modem.
class ModemEnd : public CallEnd {
public:
    ModemEnd(SimModem& peer, uint64_t call) : m_peer(peer), m_call(call) {}

    void Deliver(const std::string& bytes) override { m_peer.FromFar(m_call, bytes); }
    void HangUp() override { m_peer.FarHungUp(m_call); }

private:
    SimModem& m_peer;
    uint64_t m_call;
};

}  // namespace sim
