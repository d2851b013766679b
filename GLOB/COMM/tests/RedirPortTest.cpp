#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirTiming.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/commsrv/TestCommServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace comm;

namespace {

// The server program's process, ended by the test.
void EndServerProgram(const std::string& runtime)
{
    int pid = 0;
    std::ifstream(runtime + "/testcommsrv.pid") >> pid;
    if (pid > 0)
        ::kill(pid, SIGTERM);
}

}  // namespace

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
    redir::RedirWaits().serverStartMs = 300;
    {
        plat::testing::ScopedEnv delay{"ZEB_TESTSRV_DELAY_MS", "3000"};
        SetLocation(ZEB_TESTCOMMSRV);
        EXPECT_EQ(StartCommServer(), kRedirServerNotStarted);
    }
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
