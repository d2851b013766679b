#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/system/InstanceLock.h"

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
    // lock or socket can be had; never waits.
    bool Claim(const std::string& name);
    // The socket to watch for readability while the claim is held, else -1.
    int ListenFd() const { return m_listener; }
    // The messages of the programs waiting at the socket, each answered as
    // taken. A caller that sends no full line within waitMs is dropped.
    std::vector<std::string> TakeMessages(int waitMs = 1000);

    // Gives the line to the program that holds the name. True once that
    // program took it; false when none takes it within timeoutMs (a program
    // that has just claimed the name is waited for).
    static bool HandOver(const std::string& name, const std::string& message, int timeoutMs);

private:
    InstanceLock m_lock;
    int m_listener = -1;
};

}  // namespace plat
