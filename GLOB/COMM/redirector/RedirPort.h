#pragma once

#include "COMM/ports/TCPPort.h"

#include <atomic>
#include <string>

// The TCP port over which a program reaches the communication server. Before
// it connects locally it makes sure that the server runs.
class ZEB_EXPORT CRedirPort : public CTCPPort {
public:
    static constexpr const char* kServiceName = "ZebRedir";
    static constexpr WORD kDefaultServiceID = 5100;
    // The server's lock and discovery socket carry its window's title.
    static constexpr const char* kServerWindow = "Zeb_CommSrv SrvWnd V0";
    static constexpr const char* kLocationKey = "SOFTWARE\\Veltrax\\Zeb\\CommSrv\\Location";

    CRedirPort();
    ~CRedirPort() override;

    // Reads "UseRemoteRedirSrv" (decimal, missing or 0: local server).
    DWORD Init(const char* config) override;
    DWORD InitRedir(bool remote);

    static void ReleaseAPI() {}
    // Sets the service port before the first Init (tests, several servers on one host).
    static void SetRedirServiceID(WORD port);
    // Makes the service port one the system picks, held from now on by the
    // listening socket this process's ports wait for calls on, so that no
    // other socket can take it first (tests, several servers on one host).
    static DWORD HoldAnyServicePort();
    static WORD RedirServiceID() { return m_RedirServiceID; }

private:
    static std::atomic<WORD> m_RedirServiceID;
};

// The path of the server's discovery socket in the runtime folder.
ZEB_EXPORT std::string CommServerSocketPath();
// Makes sure the local communication server runs: 0, 0xE0002 (location not
// registered) or 0xE0003 (not started, or it did not appear in time). A
// stopFd that becomes readable ends the wait for the server with 0x10018.
ZEB_EXPORT DWORD StartCommServer(int stopFd = -1);
