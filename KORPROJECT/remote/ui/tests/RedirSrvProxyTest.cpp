#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/DLSocket.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirShared.h"
#include "COMM/redirector/RedirTiming.h"
#include "DBusTestSupport.h"
#include "KORPROJECT/remote/BasicHandlers.h"
#include "KORPROJECT/remote/RedirSrvProxy.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/TimeScale.h"
#include "SIM/commsrv/TestCommServer.h"
#include "WVS/memory/GlbMem.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace remote;
using namespace remotetest;

namespace {

constexpr uint16_t kProxyProbeCode = 550;
const std::string kNoOperation("\x78\x02\x00\x00\x00\x00\x00\x00", 8);
const std::string kNoOperationReply("\x64\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);

// A program on another PC, as the communication server sees it: a redirector
// client that sends requests to application -26.
struct RemoteClient {
    RemoteClient()
    {
        CPort* made = nullptr;
        EXPECT_EQ(CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", made), comm::kOk);
        port.reset(made);
        if (port && port->Open("127.0.0.1") == comm::kOk && port->CreateRedirConn(conn, 0, 0, -1) == comm::kOk) {
            EXPECT_EQ(conn->StartDataTransfer(0), comm::kOk);
        }
    }
    ~RemoteClient()
    {
        if (conn)
            conn->StopDataTransfer();
    }
    // Sends one request and waits for its answer; the server may not know
    // the proxy's registration yet at first.
    DWORD Request(const std::string& packet, std::string& reply)
    {
        DWORD result = 0;
        for (int attempt = 0; attempt < 200; ++attempt) {
            CommResTp res;
            result = conn->DoSWDevJob(const_cast<char*>(packet.data()), DWORD(packet.size()), res, 20000, nullptr,
                                      int16_t(RedirSrvProxy::kShareId), 0, -1);
            reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
            if (result != comm::kRedirAppNotShared)
                break;
            std::this_thread::yield();
        }
        return result;
    }
    std::unique_ptr<CPort> port;  // deletes the connection with it
    CRedirConnection* conn = nullptr;
};

// A request of the remote client on its own thread, while the test's thread
// is the GUI thread that runs the handlers.
struct RequestInFlight {
    RequestInFlight(RemoteClient& client, std::string packet)
        : thread([this, &client, packet] {
              result = client.Request(packet, reply);
              done = true;
          })
    {
    }
    ~RequestInFlight() { thread.join(); }
    std::string reply;
    DWORD result = 0;
    std::atomic<bool> done{false};
    std::thread thread;
};

class RedirSrvProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The servers of this process wait on a port it holds from the start.
        if (!CDLSocket::GetSSM()->Lookup(CRedirPort::RedirServiceID())) {
            ASSERT_EQ(CRedirPort::HoldAnyServicePort(), comm::kOk);
        }
        CConnection::SetSharedDeviceTable(&redir::DevConnsShared());
        RegisterBasicHandlers(dispatcher);
        dispatcher.Register(kProxyProbeCode, 0, [this](CGlbMem&, CGlbMem& reply) {
            probeOnGuiThread = QThread::currentThread() == qApp->thread();
            reply.AddTail("\x01\x02", 2);
            return kNoDeviceWithId;
        });
    }

    // The server, once its discovery socket is there, as the proxy's start looks for it.
    bool StartServer()
    {
        return server.Start() && PumpUntil([] { return StartCommServer() == comm::kOk; }, 10000);
    }

    static RedirProxyWaits LoweredWaits()
    {
        RedirProxyWaits waits;
        waits.aliveMs = 20;  // the alive report runs between the requests
        waits.lineMs = 0;
        return waits;
    }

    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    RequestDispatcher dispatcher;
    bool probeOnGuiThread = false;
    GuiHandOver handOver{dispatcher};
    sim::TestCommServer server;
};

}  // namespace

TEST_F(RedirSrvProxyTest, RequestsOfAnotherClientAreAnsweredOnTheGuiThread)
{
    ASSERT_TRUE(StartServer());
    RedirSrvProxy proxy(handOver, LoweredWaits());
    std::string detail;
    ASSERT_EQ(proxy.StartSrv(detail), comm::kOk);
    EXPECT_EQ(detail, "");
    EXPECT_TRUE(proxy.IsRunning());
    EXPECT_EQ(proxy.StartSrv(detail), kErrWrongState);

    RemoteClient client;
    ASSERT_TRUE(client.conn);
    {
        RequestInFlight noop(client, kNoOperation);
        ASSERT_TRUE(PumpUntil([&] { return noop.done.load(); }));
        EXPECT_EQ(noop.result, comm::kOk);
        EXPECT_EQ(noop.reply, kNoOperationReply);
    }
    {
        // A failing handler's code reaches the client, not 0.
        RequestInFlight probe(client, std::string("\x26\x02\x00\x00\x00\x00\x00\x00", 8));
        ASSERT_TRUE(PumpUntil([&] { return probe.done.load(); }));
        EXPECT_EQ(probe.result, kNoDeviceWithId);
        EXPECT_TRUE(probeOnGuiThread);
    }
    EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0);
    EXPECT_FALSE(proxy.IsRunning());
}

TEST_F(RedirSrvProxyTest, StopServesAPendingHandOver)
{
    ASSERT_TRUE(StartServer());
    RedirSrvProxy proxy(handOver, LoweredWaits());
    std::string detail;
    ASSERT_EQ(proxy.StartSrv(detail), comm::kOk);
    RemoteClient client;
    ASSERT_TRUE(client.conn);
    RequestInFlight noop(client, kNoOperation);
    // The request thread waits for the GUI thread, which does not run its loop here.
    ASSERT_EQ(handOver.PendingEvent().Wait(20000), WAIT_OBJECT_0);
    EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0);
    EXPECT_TRUE(PumpUntil([&] { return noop.done.load(); }));
}

TEST_F(RedirSrvProxyTest, StopWithAWaitingThreadEndsSoon)
{
    ASSERT_TRUE(StartServer());
    RedirProxyWaits waits = LoweredWaits();
    waits.aliveMs = 120000;
    RedirSrvProxy proxy(handOver, waits);
    std::string detail;
    ASSERT_EQ(proxy.StartSrv(detail), comm::kOk);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, plat::testing::Scaled(std::chrono::seconds(10)));
    // A second stop, and a stop of a proxy never started, find nothing to do.
    EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0);
}

TEST_F(RedirSrvProxyTest, NoServerLeavesTheProgramRunning)
{
    struct Case {
        const char* name;
        bool serverRuns;  // its discovery socket is there, but nothing listens on the service port
    };
    for (const Case c : {Case{"no server", false}, Case{"server not answering", true}}) {
        const WORD servicePort = CRedirPort::RedirServiceID();
        const plat::testing::RefusingLoopbackPort unheard;
        if (c.serverRuns) {
            ASSERT_TRUE(StartServer());
            CRedirPort::SetRedirServiceID(unheard.Port());
        }
        {
            RedirSrvProxy proxy(handOver, LoweredWaits());
            std::string detail;
            EXPECT_NE(proxy.StartSrv(detail), comm::kOk) << c.name;
            EXPECT_FALSE(proxy.IsRunning()) << c.name;
            if (c.serverRuns) {
                EXPECT_NE(detail.find(RedirSrvProxy::kNoServer), std::string::npos) << c.name;
            }
            EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0) << c.name;
        }
        CRedirPort::SetRedirServiceID(servicePort);
        server.Stop();
    }
}

// A stop signal that comes while the start waits (for a server that does
// not appear, for the open job, between the lines) ends the start at once,
// not after the minutes these waits may take.
TEST_F(RedirSrvProxyTest, AStopEndsTheStartsWaits)
{
    struct Case {
        const char* name;
        bool serverRuns;
    };
    const DWORD serverStartMs = redir::RedirWaits().serverStartMs;
    redir::RedirWaits().serverStartMs = 60000;
    // A server program that never opens its discovery socket.
    ASSERT_TRUE(plat::RegWriteString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", "/bin/true"));
    ASSERT_TRUE(plat::WritePrivateProfileString("TAPI", "Device0", "Modem 0", RedirSrvProxy::kProfileFile));
    for (const Case c : {Case{"no server appears", false}, Case{"server runs", true}}) {
        if (c.serverRuns) {
            ASSERT_TRUE(StartServer());
        }
        RedirProxyWaits waits = LoweredWaits();
        waits.jobMs = 60000;
        waits.lineMs = 60000;
        RedirSrvProxy proxy(handOver, waits);
        CEvent stop(true, true);
        proxy.StopStartOn(stop.Fd());
        std::string detail;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(proxy.StartSrv(detail), comm::kJobCancelled) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
        EXPECT_FALSE(proxy.IsRunning()) << c.name;
        EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0) << c.name;
    }
    redir::RedirWaits().serverStartMs = serverStartMs;
}

TEST_F(RedirSrvProxyTest, LinesFromRedirectorIni)
{
    for (const char* key : {"Device0", "Device1", "Device3"})
        ASSERT_TRUE(plat::WritePrivateProfileString("TAPI", key, std::string("Modem ") + key[6],
                                                    RedirSrvProxy::kProfileFile));
    ASSERT_TRUE(StartServer());
    {
        RedirSrvProxy proxy(handOver, LoweredWaits());
        ASSERT_EQ(proxy.PortList().size(), 2u);
        EXPECT_EQ(proxy.PortList()[1]->lineName, "Modem 1");
        // No such modems here: the lines are not armed, and the start goes on.
        std::string detail;
        ASSERT_EQ(proxy.StartSrv(detail), comm::kOk);
        EXPECT_NE(detail.find("\n(LineName=\"Modem 0\")\n"), std::string::npos) << detail;
        EXPECT_NE(detail.find("\n(LineName=\"Modem 1\")\n"), std::string::npos) << detail;
        EXPECT_EQ(proxy.StopSrv(), WAIT_OBJECT_0);
    }
    // Written back as read: the key after the gap is gone.
    EXPECT_EQ(plat::GetPrivateProfileString("TAPI", "Device1", "", RedirSrvProxy::kProfileFile), "Modem 1");
    EXPECT_FALSE(plat::FindPrivateProfileString("TAPI", "Device3", RedirSrvProxy::kProfileFile));

    ASSERT_TRUE(plat::DeletePrivateProfileSection("TAPI", RedirSrvProxy::kProfileFile));
    RedirSrvProxy empty(handOver, LoweredWaits());
    EXPECT_TRUE(empty.PortList().empty());
}
