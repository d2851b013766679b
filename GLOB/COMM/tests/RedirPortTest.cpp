#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirTiming.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/PtyPair.h"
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

TEST(PortFactoryTest, PortsByClassName)
{
    plat::testing::PtyPair pty;
    const std::string serial = "PortID=" + pty.SlavePath() + ",Baudrate=9600";
    struct Case {
        const char* name;
        std::string config;
        DWORD result;
        const char* kind;
    } cases[] = {
        {"tcp", "Service=5000", kOk, "tcp"},
        {"CTCPPORT", "Service=5000", kOk, "tcp"},
        {"SysSerial", serial, kOk, "serial"},
        {"serialport", serial, kOk, "serial"},
        {"Redir", "UseRemoteRedirSrv=1", kOk, "redir"},
        {"serial", "PortID=Zad44", kUnknownPortClass, ""},
        {"TAPI", "", kUnknownPortClass, ""},
        {"ProfibusDP", "", kUnknownPortClass, ""},
        {"", "", kUnknownPortClass, ""},
    };
    for (const auto& c : cases) {
        CPort* port = reinterpret_cast<CPort*>(1);
        EXPECT_EQ(CPort::CreateAndInitPort(c.name, c.config.c_str(), port), c.result) << c.name;
        std::unique_ptr<CPort> owned(c.result == kOk ? port : nullptr);
        if (c.result != kOk) {
            EXPECT_EQ(port, nullptr) << c.name;
            continue;
        }
        const std::string kind = c.kind;
        EXPECT_EQ(dynamic_cast<CRedirPort*>(port) != nullptr, kind == "redir") << c.name;
        EXPECT_EQ(dynamic_cast<CTCPPort*>(port) != nullptr, kind != "serial") << c.name;
        EXPECT_EQ(dynamic_cast<CSysSerialPort*>(port) != nullptr, kind == "serial") << c.name;
    }
    CPort* port = nullptr;
    EXPECT_EQ(CPort::CreateAndInitPort(nullptr, "", port), kInvalidArgument);
    // A port whose Init fails is not handed out.
    EXPECT_EQ(CPort::CreateAndInitPort("tcp", "LocalAddr=1.2.3.4", port), kNoService);
    EXPECT_EQ(port, nullptr);
}

TEST(PortFactoryTest, ConnectionsByProtocolId)
{
    CPort* made = nullptr;
    ASSERT_EQ(CPort::CreateAndInitPort("tcp", "Service=5000", made), kOk);
    std::unique_ptr<CPort> port(made);
    CConnection* conn = reinterpret_cast<CConnection*>(1);
    EXPECT_EQ(port->CreateConn(8, 1, 0, conn), kConnectionNotCreated);
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(port->GetConnection(), nullptr);
    for (int id : {0, 1, 64})
        EXPECT_EQ(port->CreateConn(id, 1, 0, conn), kUnknownProtocol) << id;
    EXPECT_EQ(port->CreateConn(1234, 1, 0, conn), kUnknownProtocol);
    ASSERT_EQ(port->CreateConn(97, 1, 0, conn), kOk);
    EXPECT_EQ(port->GetConnection(), conn);
    int protocolId = 0;
    conn->GetInfo(protocolId);
    EXPECT_EQ(protocolId, 97);
}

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
