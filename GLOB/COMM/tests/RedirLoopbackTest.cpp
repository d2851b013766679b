#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirConnArray.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirShared.h"
#include "COMM/redirector/RedirTiming.h"
#include "CommTestSupport.h"
#include "RedirTestSupport.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/TimeScale.h"
#include "SIM/commsrv/TestCommServer.h"
#include "SIM/recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

using namespace comm;

namespace {

// A free port number for the redirector service of this test program.
// A client of the test server over loopback TCP, as the programs make one.
struct Client {
    explicit Client(const char* config = "UseRemoteRedirSrv=1")
    {
        CPort* made = nullptr;
        EXPECT_EQ(CPort::CreateAndInitPort("CREDIRPORT", config, made), kOk);
        port.reset(made);
        if (!port)
            return;
        EXPECT_EQ(port->Open("127.0.0.1"), kOk);
        EXPECT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
        if (conn) {
            EXPECT_EQ(conn->StartDataTransfer(0), kOk);
        }
    }
    ~Client()
    {
        if (conn)
            conn->StopDataTransfer();
    }
    std::unique_ptr<CPort> port;  // deletes the connection with it
    CRedirConnection* conn = nullptr;
};

// A server command block {0, command, length, parameters}.
std::string Block(WORD command, const std::string& params)
{
    std::string b(8, '\0');
    b[2] = char(command);
    b[4] = char(params.size());
    b[5] = char(params.size() >> 8);
    return b + params;
}

}  // namespace

class RedirLoopbackTest : public ::testing::Test {
protected:
    // The server in this process waits on a port the process holds from the start.
    static void SetUpTestSuite() { ASSERT_EQ(CRedirPort::HoldAnyServicePort(), kOk); }

    void SetUp() override
    {
        CConnection::SetSharedDeviceTable(&redir::DevConnsShared());
        ASSERT_TRUE(server.Start());
    }

    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    sim::TestCommServer server;
};

TEST_F(RedirLoopbackTest, AliveReportAndWaitForCall)
{
    Client client;
    ASSERT_NE(client.conn, nullptr);
    EXPECT_EQ(client.conn->RedirSrv_ReportAliveState(), kOk);
    DWORD id = 0;
    EXPECT_EQ(client.conn->RedirSrv_WaitForCall("CTCPPORT", "Service=5000", id), kOk);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(client.conn->RedirSrv_RevokeWait(id, 1), kOk);

    CommResTp res;
    std::string unknown = Block(7, "x");
    EXPECT_EQ(client.conn->DoSWDevJob(unknown.data(), DWORD(unknown.size()), res, 5000, nullptr, -17, 0, -1),
              kRedirUnknownCommand);
    std::string broken = Block(5, "x") + "y";
    EXPECT_EQ(client.conn->DoSWDevJob(broken.data(), DWORD(broken.size()), res, 5000, nullptr, -17, 0, -1),
              kRedirMalformed);
}

TEST_F(RedirLoopbackTest, UnknownTargetsAreAnsweredAtOnce)
{
    Client client;
    ASSERT_NE(client.conn, nullptr);
    CommResTp res;
    std::string data = "x";
    EXPECT_EQ(client.conn->DoSWDevJob(data.data(), 1, res, 5000, nullptr, -5, 0, -1), kRedirAppNotShared);
    EXPECT_EQ(client.conn->DoSWDevJob(data.data(), 1, res, 5000, nullptr, 98, 1, -1), kRedirDeviceNotShared);
}

TEST_F(RedirLoopbackTest, RemoteDeviceJobReachesTheSharedRecorder)
{
    plat::testing::PtyPair pty;
    sim::RecorderConfig config;
    config.identification = "KORVEN SIMULATED";
    sim::SimRecorder recorder(config);
    recorder.Start(pty.Master());
    ASSERT_EQ(server.ShareRecorder(pty.SlavePath(), 1), kOk);

    Client client;
    ASSERT_NE(client.conn, nullptr);
    commtest::TestConnection device;
    ASSERT_EQ(device.Init(client.conn, 97, 1, 0), kOk);
    CommResTp res;
    std::string request = "G00000";
    ASSERT_EQ(device.DoJob(request.data(), DWORD(request.size()), nullptr, res, 3000, nullptr, 1, 0), kOk);
    const std::string reply = commtest::ReplyText(res);
    EXPECT_EQ(reply.substr(0, 6), "g00062");
    EXPECT_EQ(reply.size(), 6u + 62u);
    EXPECT_EQ(reply.substr(6, 16), "KORVEN SIMULATED");
}

// A client that goes away while the server runs a device job for it stalls no
// other client: the server awaits the job's end on the job's own record, not
// on the port event its port thread takes. A line whose input ended may still
// take its replies (a half-close), so the job runs to its own time-out.
TEST_F(RedirLoopbackTest, AClientGoneMidDeviceJobStallsNoOtherClient)
{
    constexpr DWORD kJobMs = 2000;
    plat::testing::PtyPair pty;  // a recorder that never answers
    ASSERT_EQ(server.ShareRecorder(pty.SlavePath(), 1), kOk);
    Client other;
    ASSERT_NE(other.conn, nullptr);
    // The server's wait at the job's end races with its port thread: a few
    // rounds show a stall that one may miss.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CEvent ended(false, true);
        CommResTp res(&ended);
        {
            commtest::TestConnection device;
            Client leaving;  // goes first, with the device job under way
            ASSERT_NE(leaving.conn, nullptr);
            ASSERT_EQ(device.Init(leaving.conn, 97, 1, 0), kOk);
            std::string request = "G00000";
            ASSERT_EQ(device.StartJob(request.data(), DWORD(request.size()), nullptr, res, kJobMs, nullptr, 1, 0),
                      kOk);
            // The request on the line: the server's device job runs.
            ASSERT_FALSE(plat::testing::ReadFor(pty.Master(), 1, 10000).empty());
        }
        ASSERT_EQ(ended.Wait(10000), WAIT_OBJECT_0);
        for (int call = 0; call < 5; ++call) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(other.conn->RedirSrv_ReportAliveState(), kOk);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took, plat::testing::Scaled(std::chrono::seconds(2)))
                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        }
        ::tcflush(pty.Master(), TCIFLUSH);  // the next round waits for its own request
    }
}

namespace {

using commtest::EchoApp;

// The shared application is registered on the server once the share packet
// went through: an alive report behind it in the same queue proves that.
void Settle(Client& c) { EXPECT_EQ(c.conn->RedirSrv_ReportAliveState(), kOk); }

}  // namespace

TEST_F(RedirLoopbackTest, RequestsRouteThroughTheServerToAnotherClient)
{
    Client a, b;
    ASSERT_TRUE(a.conn && b.conn);
    EchoApp app(b.conn);
    Settle(b);
    for (size_t size : {size_t(1), size_t(32762), size_t(1) << 20}) {
        std::string data(size, '\0');
        for (size_t k = 0; k < size; ++k)
            data[k] = char(k * 31 + 7);
        CommResTp res;
        ASSERT_EQ(a.conn->DoSWDevJob(data.data(), DWORD(size), res, 20000, nullptr, int16_t(EchoApp::kShareId),
                                     EchoApp::kKey, -1),
                  kOk)
            << size;
        EXPECT_TRUE(commtest::ReplyText(res) == data) << size;
    }
}

namespace {

// Polls a condition that another thread brings about, within a bound of a quiet machine.
bool Eventually(const std::function<bool()>& condition, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(plat::testing::ScaledMs(ms));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct NoReplyMargin {
    NoReplyMargin() { redir::RedirWaits().replyMarginMs = 0; }
    ~NoReplyMargin() { redir::RedirWaits().replyMarginMs = 10000; }
};

}  // namespace

TEST_F(RedirLoopbackTest, CancelAwaitedRequestEndsItOnBothSides)
{
    Client a, b;
    ASSERT_TRUE(a.conn && b.conn);
    EchoApp app(b.conn, false);
    Settle(b);
    CEvent event(false, true);
    CommResTp res(&event);
    std::string data = "wait";
    ASSERT_EQ(a.conn->StartSWDevJob(data.data(), 4, res, 20000, nullptr, int16_t(EchoApp::kShareId), 0, -1), kOk);
    ASSERT_TRUE(Eventually([&] { return app.Taken() == 1; }));
    EXPECT_EQ(a.conn->CancelRPC(res.JobHndl()), kOk);
    ASSERT_EQ(event.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(res.m_EndResult, kJobCancelled);
}

TEST_F(RedirLoopbackTest, TimedOutRequestEndsWith10022AndCancelsAtThePeer)
{
    NoReplyMargin lowered;
    Client a, b;
    ASSERT_TRUE(a.conn && b.conn);
    EchoApp app(b.conn, false);
    Settle(b);
    CommResTp res;
    std::string data = "late";
    EXPECT_EQ(a.conn->DoSWDevJob(data.data(), 4, res, 100, nullptr, int16_t(EchoApp::kShareId), 0, -1),
              kRequestTimedOut);
    // The cancel without reply reached B: nothing of the request is left there.
    DWORD reason = 0;
    EXPECT_TRUE(Eventually([&] { return b.conn->CanBeDestroyed(reason); }));
    EXPECT_TRUE(a.conn->CanBeDestroyed(reason));
}

// A's request ends with its line's code, or with 0x10018 when the server
// ended B's connection, to which it was forwarded, before A's.
TEST_F(RedirLoopbackTest, ServerGoneEndsRequestsAndWakesTheApplication)
{
    Client a, b;
    ASSERT_TRUE(a.conn && b.conn);
    EchoApp silent(b.conn, false);
    Settle(b);
    CEvent appEvent(false, true);
    ASSERT_EQ(a.conn->ShareApp(0xFFE0, 0, &appEvent), kOk);
    Settle(a);
    CEvent event(false, true);
    CommResTp res(&event);
    std::string data = "x";
    ASSERT_EQ(a.conn->StartSWDevJob(data.data(), 1, res, 20000, nullptr, int16_t(EchoApp::kShareId), 0, -1), kOk);
    ASSERT_TRUE(Eventually([&] { return silent.Taken() == 1; }));
    server.Stop();
    ASSERT_EQ(event.Wait(10000), WAIT_OBJECT_0);
    EXPECT_NE(res.m_EndResult, kOk);
    EXPECT_NE(res.m_EndResult, kStatusBusy);
    EXPECT_EQ(appEvent.Wait(10000), WAIT_OBJECT_0);
    WORD id = 1;
    std::unique_ptr<CGlbMem> none;
    const DWORD line = a.conn->GetRequestToProcess(id, none);
    EXPECT_NE(line, kOk);
    EXPECT_TRUE(res.m_EndResult == line || res.m_EndResult == kJobCancelled) << res.m_EndResult;
    EXPECT_EQ(id, 0);
}

TEST_F(RedirLoopbackTest, DestroyWhileTheTransferRuns)
{
    Client a;
    ASSERT_TRUE(a.conn);
    Settle(a);
    CEvent event(false, true);
    CommResTp res(&event);
    std::string data(1 << 20, 'd');
    ASSERT_EQ(a.conn->StartSWDevJob(data.data(), DWORD(data.size()), res, 20000, nullptr, -17, 0, -1), kOk);
    EXPECT_EQ(a.conn->Destroy(), kOk);
    a.conn = nullptr;
    ASSERT_EQ(event.Wait(10000), WAIT_OBJECT_0);
    EXPECT_NE(res.m_EndResult, kStatusBusy);
}

// No transfer starts on a port that is not open; once it is open one does,
// and a connection may go with its port while its transfer is still queued.
TEST_F(RedirLoopbackTest, ATransferStartsOnceThePortIsOpen)
{
    CPort* made = nullptr;
    ASSERT_EQ(CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", made), kOk);
    std::unique_ptr<CPort> port(made);
    CRedirConnection* conn = nullptr;
    ASSERT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
    EXPECT_EQ(conn->StartDataTransfer(0), kPortNotOpen);
    EXPECT_FALSE(conn->DataTransferStarted());

    ASSERT_EQ(port->Open("127.0.0.1"), kOk);
    ASSERT_EQ(conn->StartDataTransfer(0), kOk);
    EXPECT_EQ(conn->StartDataTransfer(0), kRedirTransferStarted);
    EXPECT_EQ(conn->RedirSrv_ReportAliveState(), kOk);
    EXPECT_EQ(conn->StopDataTransfer(), kOk);
    EXPECT_FALSE(conn->DataTransferStarted());

    ASSERT_EQ(CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", made), kOk);
    std::unique_ptr<CPort> gone(made);
    ASSERT_EQ(gone->Open("127.0.0.1"), kOk);
    ASSERT_EQ(gone->CreateRedirConn(conn, 0, 0, -1), kOk);
    ASSERT_EQ(conn->StartDataTransfer(0), kOk);
    gone.reset();
}

// The server program in a process of its own, started by the first client
// through the key store: the process-wide target tables of the clients are
// then not the server's.
class RedirServerProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CRedirPort::SetRedirServiceID(plat::testing::FreeLoopbackPort()); }
    void SetUp() override
    {
        ASSERT_TRUE(plat::RegWriteString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", ZEB_TESTCOMMSRV));
    }
    void TearDown() override
    {
        int pid = 0;
        std::ifstream(runtime.Path() + "/testcommsrv.pid") >> pid;
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }

    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    plat::testing::ScopedEnv servicePort{"ZEB_TESTSRV_PORT", std::to_string(CRedirPort::RedirServiceID())};
};

// A client shares its own device connection; another client's remote job
// goes through the server to it and back.
TEST_F(RedirServerProgramTest, DeviceSharedByAClientServesAnotherClient)
{
    plat::testing::PtyPair pty;
    sim::RecorderConfig config;
    config.identification = "SHARED BY B";
    config.address = 3;
    sim::SimRecorder recorder(config);
    recorder.Start(pty.Master());
    CPort* made = nullptr;
    const std::string deviceConfig = "PortID=" + pty.SlavePath() + ",Baudrate=115200";
    ASSERT_EQ(CPort::CreateAndInitPort("SysSerial", deviceConfig.c_str(), made), kOk);
    std::unique_ptr<CPort> devicePort(made);
    ASSERT_EQ(devicePort->Open(nullptr), kOk);
    CConnection* device = nullptr;
    ASSERT_EQ(devicePort->CreateConn(97, 3, 0, device), kOk);

    Client a(""), b("");
    ASSERT_TRUE(a.conn && b.conn);
    EXPECT_EQ(b.conn->ShareDevice(nullptr, 3), kInvalidArgument);
    ASSERT_EQ(b.conn->ShareDevice(device, 0), kOk);  // key 0: the device address
    Settle(b);
    commtest::TestConnection remote;
    ASSERT_EQ(remote.Init(a.conn, 97, 3, 0), kOk);
    CommResTp res;
    std::string request = "G00000";
    ASSERT_EQ(remote.DoJob(request.data(), DWORD(request.size()), nullptr, res, 3000, nullptr, 3, 0), kOk);
    EXPECT_EQ(commtest::ReplyText(res).substr(6, 11), "SHARED BY B");

    ASSERT_EQ(b.conn->RevokeShare(device, 0), kOk);
    Settle(b);
    EXPECT_EQ(remote.DoJob(request.data(), DWORD(request.size()), nullptr, res, 3000, nullptr, 3, 0),
              kRedirDeviceNotShared);
}

namespace {

// The client ends of the served connections and their records, kept while a test runs.
std::vector<std::unique_ptr<Client>> s_clients;
struct Pending {
    CEvent event{false, true};
    CommResTp res{&event};
};
std::vector<std::unique_ptr<Pending>> s_pending;

// A serving end accepted on a listening redirector port, as the server makes it.
CRedirConnection* AcceptOne(CEvent& appEvent)
{
    CPort* made = nullptr;
    EXPECT_EQ(CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", made), kOk);
    CEvent opened(false, true);
    CommResTp res(&opened);
    EXPECT_EQ(made->StartOpenJob(res, nullptr), kOk);
    auto client = std::make_unique<Client>();
    EXPECT_EQ(opened.Wait(10000), WAIT_OBJECT_0);
    CRedirConnection* conn = nullptr;
    EXPECT_EQ(made->CreateRedirConn(conn, int16_t(CRedirConnection::kServerShareId), 0, -1), kOk);
    EXPECT_EQ(conn->StartDataTransfer(0), kOk);
    EXPECT_EQ(conn->ShareApp(CRedirConnection::kServerShareId, 0, &appEvent), kOk);
    s_clients.push_back(std::move(client));
    return conn;
}

}  // namespace

// Three served connections, a request on the third, then on the first and
// the third: the search goes on from the connection after the last one found.
TEST(RedirConnArrayTest, NextActiveConnectionRoundRobin)
{
    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    ASSERT_EQ(CRedirPort::HoldAnyServicePort(), kOk);
    CEvent appEvent(false, false);
    CRedirConnArray array;
    CRedirConnection* served[3];
    for (auto& conn : served) {
        conn = AcceptOne(appEvent);
        array.AddConn(conn);
    }
    auto request = [&](int k) {
        auto pending = std::make_unique<Pending>();
        std::string data = "r";
        EXPECT_EQ(s_clients[size_t(k)]->conn->StartSWDevJob(data.data(), 1, pending->res, 5000, nullptr, -17, 0, -1),
                  kOk);
        s_pending.push_back(std::move(pending));
        // The request arrives on a port thread, which sets the application's
        // event once it is queued for processing.
        EXPECT_EQ(appEvent.Wait(10000), WAIT_OBJECT_0);
    };
    auto next = [&]() {
        CRedirConnection* conn = nullptr;
        DWORD result = 1;
        WORD id = 0;
        std::unique_ptr<CGlbMem> data;
        array.GetNextActiveConn(conn, result, id, data);
        EXPECT_EQ(result, kOk);
        if (conn)
            conn->SendReply(id, kOk, nullptr);
        return conn;
    };
    request(2);
    EXPECT_EQ(next(), served[2]);
    request(0);
    request(2);
    EXPECT_EQ(next(), served[0]);
    EXPECT_EQ(next(), served[2]);
    EXPECT_EQ(next(), nullptr);
    s_clients.clear();  // ends what is still pending before the records go
    s_pending.clear();
}
