// The server program in a process of its own: one instance, its location
// key and socket, its end by SIGTERM or after its last client, and its start
// by a client through the key store.
#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace comm;
using namespace srvtest;

namespace {

bool ServerAnswers()
{
    const int fd = plat::net::LocalConnect(CommServerSocketPath());
    if (fd < 0)
        return false;
    plat::net::Close(fd, false);
    return true;
}

// Whether a redirector client is marked as the 16-bit client, as the socket tells.
bool Marked()
{
    Socket16 socket;
    DWORD word = 0;
    std::string reply;
    return socket.Connected() && socket.TryRequest(0x02000000, "", word, reply) && word == 0x40000001;
}

}  // namespace

class ProgramTest : public ServerEnvTest {
protected:
    std::unique_ptr<plat::testing::ChildProcess> Spawn(std::vector<std::string> args = {})
    {
        auto child = std::make_unique<plat::testing::ChildProcess>(program, std::move(args));
        EXPECT_TRUE(port.Taken(*child));
        return child;
    }

    const std::string program = plat::testing::BesideTestProgram("Zeb_CommSrv");
    ProgramPort port;
};

TEST_F(ProgramTest, OneInstanceRunsAndEndsCleanlyOnSIGTERM)
{
    auto first = Spawn({"-enableui"});  // lower case: recognised, and nothing to show
    ASSERT_TRUE(first->Running());
    ASSERT_TRUE(ServerAnswers());
    std::string location;
    ASSERT_TRUE(plat::RegReadString(HKEY_LOCAL_MACHINE, CRedirPort::kLocationKey, "", location));
    EXPECT_EQ(std::filesystem::canonical(location), std::filesystem::canonical(program));

    const plat::testing::Finished second = plat::testing::RunToEnd(program, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(first->Running());

    EXPECT_EQ(first->Kill(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(CommServerSocketPath()));
    auto next = Spawn();
    EXPECT_TRUE(next->Running());
    EXPECT_TRUE(ServerAnswers());
    EXPECT_EQ(next->Kill(SIGTERM), 0);
}

// SIGTERM ends the server promptly, with idle clients and with one whose
// requests are on their way.
TEST_F(ProgramTest, SIGTERMEndsTheServerPromptlyWithClientsConnected)
{
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "a client mid-request" : "idle clients");
        auto server = Spawn({"-DONTDESTROYONPARENTCLOSE"});
        ASSERT_TRUE(server->Running());
        std::vector<std::unique_ptr<Client>> clients;
        for (int k = 0; k < 3; ++k) {
            clients.push_back(std::make_unique<Client>(10000));
            ASSERT_NE(clients.back()->conn, nullptr);
            std::string reply;
            ASSERT_EQ(clients.back()->Send(Block(5, ""), reply), kOk);
        }
        Socket16 socket;
        ASSERT_TRUE(socket.Connected());
        std::atomic<bool> sending{busy};
        std::atomic<int> sent{0};
        std::thread requests([&] {
            std::string reply;
            while (sending && clients.front()->Send(Block(5, ""), reply) == kOk)
                ++sent;
        });
        ASSERT_TRUE(Eventually([&] { return !busy || sent > 10; }));

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(server->Kill(SIGTERM), 0);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, plat::testing::Scaled(std::chrono::seconds(2)))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        sending = false;
        requests.join();
    }
}

// The server ends after its last client unless asked to keep running.
TEST_F(ProgramTest, EndsAfterItsLastClientUnlessKeptRunning)
{
    for (bool keep : {false, true}) {
        auto server = Spawn(keep ? std::vector<std::string>{"/DontDestroyOnParentClose"} : std::vector<std::string>{});
        ASSERT_TRUE(ServerAnswers());
        {
            Client client(10000);
            ASSERT_NE(client.conn, nullptr);
            std::string reply;
            ASSERT_EQ(client.Send(Block(9, ""), reply), kOk);
            EXPECT_TRUE(Marked());
        }
        // The mark goes with the client's entry; the decision to end was made then.
        ASSERT_TRUE(Eventually([&] { return !Marked(); }));
        if (keep) {
            EXPECT_TRUE(server->Running());
            EXPECT_TRUE(ServerAnswers());
            EXPECT_EQ(server->Kill(SIGTERM), 0);
        } else {
            EXPECT_EQ(server->Kill(0), 0);  // ended by itself within the wait's bound
        }
        EXPECT_FALSE(std::filesystem::exists(CommServerSocketPath())) << keep;
    }
}

// A client finds the server through the key store, starts it, and the
// server ends after that client.
TEST_F(ProgramTest, StartCommServerStartsTheProgram)
{
    ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, CRedirPort::kLocationKey, "", program));
    EXPECT_EQ(StartCommServer(), kOk);
    EXPECT_TRUE(ServerAnswers());
    ASSERT_TRUE(port.Taken());
    {
        CPort* made = nullptr;
        ASSERT_EQ(CPort::CreateAndInitPort("CREDIRPORT", "", made), kOk);
        std::unique_ptr<CPort> port(made);
        ASSERT_EQ(port->Open("127.0.0.1"), kOk);
        CRedirConnection* conn = nullptr;
        ASSERT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
        ASSERT_EQ(conn->StartDataTransfer(0), kOk);
        EXPECT_EQ(conn->RedirSrv_ReportAliveState(), kOk);
        conn->StopDataTransfer();
    }
    EXPECT_TRUE(Eventually([] { return !std::filesystem::exists(CommServerSocketPath()); }, 20000));
}
