/*
 * Checks how StartCommServer finds or starts the local server, and when CRedirPort::Init can do
 * without one. Some tests register a real server program and let it run as a separate process;
 * others put only a socket at the server's path. The fixture gives each test its own runtime and
 * registry directories, so nothing is registered until SetLocation is called. The start time-out
 * is shared by the whole process, so the fixture sets it before each test and again after it.
 */
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirTiming.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/testing/UniqueFd.h"
#include "SIM/commsrv/TestCommServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

using namespace comm;

namespace {

// The server program's process, ended by the test.
void EndServerProgram(const std::string& runtime)
{
    int pid = 0;
    std::ifstream(runtime + "/testcommsrv.pid") >> pid;
    // A missing or empty file leaves pid at 0. The guard matters because kill with 0 would signal
    // this test's own process group.
    if (pid > 0)
        ::kill(pid, SIGTERM);
}

// Connections to the listener at path that it never accepts, until its queue
// takes no more.
std::vector<plat::testing::UniqueFd> FillQueue(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed, so copying at most one byte less than the array keeps the path
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::vector<plat::testing::UniqueFd> queued;
    for (;;) {
        // Non-blocking, so that a connect to a full queue fails with EAGAIN instead of waiting for
        // an accept that never comes.
        plat::testing::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Any other error fails the test but still leaves the loop.
            EXPECT_EQ(errno, EAGAIN) << std::strerror(errno);
            return queued;
        }
        queued.push_back(std::move(fd));
    }
}

}  // namespace

// Each directory is declared before the variable that takes its path, so the variable is undone
// before its directory goes. TearDown runs ahead of both, while the pid file can still be read.
class ServerStartTest : public ::testing::Test {
protected:
    void SetUp() override { redir::RedirWaits().serverStartMs = 5000; }
    void TearDown() override
    {
        EndServerProgram(runtime.Path());
        redir::RedirWaits().serverStartMs = 5000;
    }
    void SetLocation(const std::string& path)
    {
        ASSERT_TRUE(plat::RegWriteString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", path));
    }

    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    plat::testing::ScopedEnv servicePort{"ZEB_TESTSRV_PORT", "1"};
    plat::testing::ScopedEnv lifetime{"ZEB_TESTSRV_LIFETIME_MS", "20000"};
};

TEST_F(ServerStartTest, StartsTheRegisteredServerAndFindsIt)
{
    // The started process inherits this delay. At least 500 ms must then pass, which shows that
    // the call waits for the server to be ready and not merely launched.
    plat::testing::ScopedEnv delay{"ZEB_TESTSRV_DELAY_MS", "500"};
    SetLocation(ZEB_TESTCOMMSRV);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StartCommServer(), kOk);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Found at once the next time; a second instance in this process ends at once.
    EXPECT_EQ(StartCommServer(), kOk);
    sim::TestCommServer second;
    EXPECT_FALSE(second.Start());
}

TEST_F(ServerStartTest, ServerTooLateOrNeverGives0xE0003)
{
    // The wait of 300 ms runs out well before the server's delay of 3000 ms.
    redir::RedirWaits().serverStartMs = 300;
    {
        plat::testing::ScopedEnv delay{"ZEB_TESTSRV_DELAY_MS", "3000"};
        SetLocation(ZEB_TESTCOMMSRV);
        EXPECT_EQ(StartCommServer(), kRedirServerNotStarted);
    }
    // The slow server could still come up, and finding it would turn the next result into kOk.
    EndServerProgram(runtime.Path());
    SetLocation(registry.Path() + "/no-such-program");
    EXPECT_EQ(StartCommServer(), kRedirServerNotStarted);
}

TEST_F(ServerStartTest, WithoutLocationOnlyARemoteServerIsUsed)
{
    EXPECT_EQ(StartCommServer(), kRedirServerNotRegistered);
    CRedirPort local;
    EXPECT_EQ(local.Init(""), kRedirServerNotRegistered);
    CRedirPort remote;
    EXPECT_EQ(remote.Init("UseRemoteRedirSrv=1"), kOk);
}

// A client takes a listener at the server's socket for a running server, also
// one too busy to accept (its queue full), and never waits for it to accept.
TEST_F(ServerStartTest, ARunningServerIsFoundWithoutWaitingForItToAccept)
{
    enum class Socket { kNone, kStaleFile, kListening, kQueueFull };
    struct Case {
        const char* what;
        Socket socket;
        DWORD result;  // nothing registered: a server must be found to succeed
    };
    const Case cases[] = {
        {"no socket", Socket::kNone, kRedirServerNotRegistered},
        {"a stale socket file", Socket::kStaleFile, kRedirServerNotRegistered},
        {"a listener", Socket::kListening, kOk},
        {"a listener whose queue is full", Socket::kQueueFull, kOk},
    };
    const std::string path = CommServerSocketPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::testing::UniqueFd listener;
        std::vector<plat::testing::UniqueFd> queued;
        if (c.socket != Socket::kNone)
            listener = plat::testing::UniqueFd(plat::net::LocalListen(path));
        // Closing the socket leaves its file behind, so a connect finds the path but nobody
        // listening.
        if (c.socket == Socket::kStaleFile)
            listener.Close();
        if (c.socket == Socket::kQueueFull)
            queued = FillQueue(path);
        // Run on another thread, so that a call that blocks shows as a missed time limit instead
        // of hanging the test.
        auto found = std::async(std::launch::async, [] { return StartCommServer(); });
        const bool answered = found.wait_for(plat::testing::Scaled(std::chrono::seconds(5))) == std::future_status::ready;
        listener.Close();  // wakes a connect that waits for the listener
        EXPECT_TRUE(answered);
        // Comes after the close above, since get waits for the call to end.
        EXPECT_EQ(found.get(), c.result);
        // The file outlives its listener; without this it would carry over into the next case.
        // Removing a file that is not there is no error.
        std::filesystem::remove(path);
    }
}
