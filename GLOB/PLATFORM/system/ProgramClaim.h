#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/system/InstanceLock.h"

#include <chrono>
#include <string>
#include <vector>

namespace plat {

// One running program of a name per user, as a shell open through DDE gave:
// the first program claims the name (an InstanceLock) and listens on a socket
// "<name>.sock" in the runtime folder; a later one hands its one-line message
// to it and ends. The system drops the claim of a program that ended however
// it ended, so the next start takes it over.
class ZEB_EXPORT ProgramClaim {
public:
    ProgramClaim() = default;
    ~ProgramClaim();
    ProgramClaim(const ProgramClaim&) = delete;
    ProgramClaim& operator=(const ProgramClaim&) = delete;

    // False when another program holds the name, or when no runtime folder,
    // lock or socket can be had (then Error tells why); never waits.
    bool Claim(const std::string& name);
    // The errno value of the last failed Claim when the claim could not be
    // made; 0 after success or when another program holds the name.
    int Error() const { return m_error; }
    // The socket to watch for readability while the claim is held, else -1.
    int ListenFd() const { return m_listener; }
    // The messages of the programs at the socket that have sent theirs, each
    // answered as taken; never waits. A caller that has sent no full line
    // lineMs after it was accepted is dropped.
    std::vector<std::string> TakeMessages(int lineMs = 1000);
    // Accepted callers whose line has not come yet: TakeMessages again soon.
    bool HasCallers() const { return !m_callers.empty(); }

    // Gives the line to the program that holds the name. True once that
    // program took it; false when none takes it within timeoutMs (a program
    // that has just claimed the name is waited for).
    static bool HandOver(const std::string& name, const std::string& message, int timeoutMs);

private:
    struct Caller {
        int fd = -1;
        std::string line;
        std::chrono::steady_clock::time_point end;
    };
    void AcceptCallers(int lineMs);

    InstanceLock m_lock;
    int m_listener = -1;
    int m_error = 0;
    std::vector<Caller> m_callers;
};

}  // namespace plat
