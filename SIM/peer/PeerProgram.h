#pragma once

#include "SIM/peer/LineServer.h"

#include <functional>
#include <string>

namespace plat {
class StopSignals;
}

namespace sim {

// The switches of a test peer program, checked one by one. A bad one is
// named, with the usage, on standard error and ends the program with 2;
// --help prints the usage and --version the program's name and version on
// standard output and end it with 0.
class ProgramArgs {
public:
    ProgramArgs(std::string program, std::string usage, int argc, char** argv);

    // Moves to the next switch; false after the last.
    bool Next();
    bool Is(const char* name) const { return m_current == name; }
    // The value after the current switch.
    std::string Text();
    // The value as a whole number from min to max (decimal, or hex with 0x).
    long Number(long min, long max);
    [[noreturn]] void Fail(const std::string& why) const;
    [[noreturn]] void Unknown() const { Fail("unknown switch " + m_current); }

private:
    std::string m_program, m_usage;
    int m_argc;
    char** m_argv;
    int m_next = 1;
    std::string m_current;
};

// Where a peer program serves: a pseudo-terminal or loopback TCP.
enum class Transport { None, Pty, Tcp };

// Takes --pty or --tcp (one of them, once); false for any other switch.
bool TakeTransport(ProgramArgs& args, Transport& transport);
// Fails the arguments when neither was given.
void RequireTransport(ProgramArgs& args, Transport transport);

// Serves until SIGINT or SIGTERM arrive on stop: a pseudo-terminal, printing
// its slave's path, or a TCP port on 127.0.0.1, printing its number and
// serving one caller at a time. handlerFor gives the handler of each new line.
// Returns the program's exit code.
int RunPeer(plat::StopSignals& stop, Transport transport, const std::function<LineHandler()>& handlerFor);

}  // namespace sim
