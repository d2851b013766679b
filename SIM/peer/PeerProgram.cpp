/*
 * Gives a test peer program its argument parsing and its serving loop. The program steps through
 * its switches with Next and fetches their values with Text or Number; a bad argument ends the
 * process in Fail. The transport set by TakeTransport and checked by RequireTransport goes to
 * RunPeer, which lends a descriptor to a LineServer thread while its own thread watches for the
 * stop signal.
 */
#include "SIM/peer/PeerProgram.h"

#include "PLATFORM/system/InfoSwitches.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <stdexcept>

namespace sim {

namespace {

// Bounds how late the TCP loop notices a stop signal or a caller that has gone.
constexpr uint32_t kStopCheckMs = 200;

// Whether SIGTERM or SIGINT came within ms milliseconds.
bool StopWithin(plat::StopSignals& stop, uint32_t ms)
{
    plat::WaitFd signal{stop.Fd(), plat::kFdReadable, 0};
    return plat::WaitForAny({}, std::span(&signal, 1), ms) == WAIT_OBJECT_0 && stop.Take() != 0;
}

}  // namespace

ProgramArgs::ProgramArgs(std::string program, std::string usage, int argc, char** argv)
    : m_program(std::move(program)), m_usage(std::move(usage)), m_argc(argc), m_argv(argv)
{
}

bool ProgramArgs::Next()
{
    if (m_next >= m_argc)
        return false;
    m_current = m_argv[m_next++];
    if (plat::IsInfoSwitch(m_current)) {
        std::cout.flush();
        plat::AnswerInfoSwitch(m_current, m_program, m_usage);
        std::exit(0);
    }
    return true;
}

std::string ProgramArgs::Text()
{
    if (m_next >= m_argc)
        Fail(m_current + " needs a value");
    return m_argv[m_next++];
}

long ProgramArgs::Number(long min, long max)
{
    const std::string text = Text();
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old ERANGE would refuse a good value.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 0);
    // 12x stops the parse at x and is refused; empty text would pass the end test as 0, so it has
    // its own test.
    if (text.empty() || *end != '\0' || errno == ERANGE || value < min || value > max)
        Fail("bad value for " + m_current + ": " + text + " (from " + std::to_string(min) + " to " +
             std::to_string(max) + ")");
    return value;
}

void ProgramArgs::Fail(const std::string& why) const
{
    std::cerr << m_program << ": " << why << "\n" << m_usage;
    std::exit(2);
}

bool TakeTransport(ProgramArgs& args, Transport& transport)
{
    const Transport given = args.Is("--pty") ? Transport::Pty : args.Is("--tcp") ? Transport::Tcp : Transport::None;
    if (given == Transport::None)
        return false;
    // transport keeps the choice of earlier calls, so a repeated --pty fails too.
    if (transport != Transport::None)
        args.Fail("give one of --pty and --tcp, once");
    transport = given;
    return true;
}

void RequireTransport(ProgramArgs& args, Transport transport)
{
    if (transport == Transport::None)
        args.Fail("give --pty or --tcp");
}

int RunPeer(plat::StopSignals& stop, Transport transport, const std::function<LineHandler()>& handlerFor)
{
    LineServer server;
    try {
        if (stop.Fd() < 0)
            throw std::runtime_error("cannot watch the stop signals");
        if (transport == Transport::Pty) {
            plat::testing::PtyPair pair;
            std::printf("%s\n", pair.SlavePath().c_str());
            // Stdout into a pipe is buffered, and a reader would wait for the path while this
            // thread waits for a signal.
            std::fflush(stdout);
            server.Start(pair.Master(), handlerFor());
            while (!StopWithin(stop, INFINITE)) {
            }
            // pair is destroyed before server, so the thread must be joined while the descriptor
            // is still open.
            server.Stop();
            return 0;
        }
        plat::testing::LoopbackListener listener;
        std::printf("%u\n", unsigned(listener.Port()));
        std::fflush(stdout);
        for (bool stopped = false; !stopped;) {
            plat::testing::UniqueFd peer = listener.Accept(int(kStopCheckMs));
            if (!peer.IsOpen()) {
                // Accept has already waited its turn, so this only polls.
                stopped = StopWithin(stop, 0);
                continue;
            }
            server.Start(peer.Get(), handlerFor());
            // The next caller is accepted when this one has gone.
            while (!(stopped = StopWithin(stop, kStopCheckMs)) && server.Running()) {
            }
            // Joins the thread before peer closes its descriptor at the end of this pass.
            server.Stop();
        }
        return 0;
    } catch (const std::runtime_error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

}  // namespace sim
