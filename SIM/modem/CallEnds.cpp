/*
 * Connects a SimModem's call to a recorder: Deliver writes to the first socket, the recorder
 * serves the second, and its answers go to FromFar with the call's number until HangUp.
 */
#include "SIM/modem/CallEnds.h"

#include "PLATFORM/testing/FdIo.h"

namespace sim {

RecorderEnd::RecorderEnd(SimModem& modem, uint64_t call, std::shared_ptr<SimRecorder> recorder)
    : m_recorder(std::move(recorder))
{
    m_recorder->Start(m_pair.Second());
    m_answers.Start(m_pair.First(), [&modem, call](Line&, const char* bytes, size_t n) {
        modem.FromFar(call, std::string(bytes, n));
        return true;
    });
}

void RecorderEnd::Deliver(const std::string& bytes) { plat::testing::WriteAll(m_pair.First(), bytes); }

void RecorderEnd::HangUp()
{
    m_answers.Stop();
    m_recorder->Stop();
}

}  // namespace sim
