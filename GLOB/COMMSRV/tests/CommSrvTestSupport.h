#pragma once

#include "COMM/connections/Connection.h"
#include "COMM/core/CommTypes.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace commsrv {
class CSrvThread;
}

namespace plat::testing {
class ChildProcess;
}

namespace srvtest {

// Bytes written as hex pairs ("00 00 05 00"), for the tables.
std::string Hex(const std::string& pairs);

// A server command block {0, command, length, data}.
std::string Block(WORD command, const std::string& data);

// Polls a condition that another thread brings about, within a bound of a
// quiet machine (scaled for the sanitizer builds and a slow machine).
bool Eventually(const std::function<bool()>& condition, int ms = 10000);

// A redirector client of the server over loopback TCP, as the programs make one.
struct Client {
    Client();
    // Tries again while the service port refuses, up to ms (a server that
    // just started makes its socket first).
    explicit Client(int ms);
    ~Client();
    // A raw command block to the server's application; the reply data in reply.
    DWORD Send(const std::string& block, std::string& reply);
    // Two round trips: the server has since passed its housekeeping step.
    void Barrier();

    std::unique_ptr<CPort> port;  // deletes the connection with it
    CRedirConnection* conn = nullptr;

private:
    DWORD Connect();
};

// A connection of a client program to a device behind a redirector connection.
class RemoteDevice : public CConnection {
public:
    RemoteDevice() = default;
};

// A 16-bit client on the server's socket.
class Socket16 {
public:
    Socket16();
    ~Socket16();
    bool Connected() const { return m_fd >= 0; }
    // One request; the result word and the reply characters.
    DWORD Request(DWORD dwData, const std::string& data, std::string& reply);
    // The same; false when no response came (the server ends).
    bool TryRequest(DWORD dwData, const std::string& data, DWORD& word, std::string& reply);
    // Raw bytes out, and the bytes that come back within ms.
    void Write(const std::string& bytes);
    std::string Read(size_t count, int ms = 5000);
    // Whether the server closed the connection (waits up to ms).
    bool ClosedByServer(int ms = 5000);

private:
    int m_fd = -1;
};

// Wakes the server with requests on its socket until a round of its loop that
// began after this call has ended: that round did its housekeeping with the
// clock as it is now. (One round can serve several requests.)
void PassHousekeeping(commsrv::CSrvThread& server);

// The bytes that the server's sockets on serverPort hold in their send queues
// unacknowledged: of the one whose peer is on peerPort, or of all for 0.
// Empty when none is found. For a server in this process.
std::optional<size_t> QueuedAtServer(uint16_t serverPort, uint16_t peerPort = 0);

// Decodes the reply characters (two per byte, low half first).
std::string DecodeReply(const std::string& chars);

// The server program's service port: the program takes a free one itself
// and reports it in a file, and this process's clients then call it there.
class ProgramPort {
public:
    ProgramPort();
    // Waits until a program started since reported its port; false when it
    // ended (or took too long) first.
    bool Taken(plat::testing::ChildProcess& program);
    // The same for a program that a client started.
    bool Taken();

private:
    bool Read();

    plat::testing::TempDir m_folder;
    plat::testing::ScopedEnv m_any{"ZEB_REDIR_PORT", "0"};
    plat::testing::ScopedEnv m_file;
};

// Each test its own runtime folder and key store.
class ServerEnvTest : public ::testing::Test {
protected:
    // Before a server in this process starts: a service port held by this
    // process, so that nothing else takes it first.
    static void HoldServicePort();

    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
};

// The server's core, running in this process for each test.
class InProcessServerTest : public ServerEnvTest {
protected:
    void SetUp() override
    {
        HoldServicePort();
        server.Start();
    }

    commsrv::CSrvThread server{true};
};

}  // namespace srvtest
