// The server program at the edges: its command line, the failures it must
// report, and a process that runs out of descriptors.
#include "CommSrvTestSupport.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/system/InstanceLock.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/OpenDescriptors.h"
#include "PLATFORM/testing/ThreadCpu.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/testing/UniqueFd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace comm;
using namespace srvtest;
using plat::testing::ProcessCpuMsOver;
using plat::testing::UniqueFd;

namespace {

// A connection to the server's TCP port, given up after ms.
UniqueFd ConnectWithin(uint16_t port, int ms)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    pollfd p{fd.Get(), POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (::poll(&p, 1, ms) != 1 || ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return UniqueFd();
    return fd;
}

// A count once it has stayed the same for half a second (at most 20 s).
size_t Settled(const std::function<size_t()>& count)
{
    using Clock = std::chrono::steady_clock;
    size_t last = count();
    auto since = Clock::now();
    const auto end = since + std::chrono::seconds(20);
    while (Clock::now() < end && Clock::now() - since < std::chrono::milliseconds(500)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the pace of the looks
        if (const size_t now = count(); now != last) {
            last = now;
            since = Clock::now();
        }
    }
    return last;
}

// Connects to the listener at path and closes at once, over and over, until
// it goes: unaccepted connections keep its queue full.
class LocalFlood {
public:
    explicit LocalFlood(const std::string& path) : m_Thread([this, path] { Run(path); }) {}
    ~LocalFlood()
    {
        m_Stop = true;
        m_Thread.join();
    }
    bool FoundQueueFull() const { return m_QueueFull; }

private:
    void Run(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        while (!m_Stop) {
            UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            if (errno == EAGAIN)
                m_QueueFull = true;
            std::this_thread::yield();
        }
    }

    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_QueueFull{false};
    std::thread m_Thread;
};

}  // namespace

class ProgramLimitsTest : public ServerEnvTest {
protected:
    const std::string program = plat::testing::BesideTestProgram("Zeb_CommSrv");
    ProgramPort port;
};

TEST_F(ProgramLimitsTest, CommandLineIsAnsweredOrRefused)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;  // expected in standard output
        const char* err;  // expected in standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "-DONTDESTROYONPARENTCLOSE", ""},
        {{"--help"}, 0, "-ENABLEUI", ""},
        {{"--version"}, 0, "Zeb_CommSrv 1.", ""},
        {{"--bogus"}, 2, "", "\"--bogus\""},
        {{"-enableui", "extra"}, 2, "", "\"extra\""},
        {{"-ENABLEUIX"}, 2, "", "\"-ENABLEUIX\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const plat::testing::Finished f = plat::testing::RunToEnd(program, c.args);
        EXPECT_EQ(f.exitCode, c.exitCode);
        EXPECT_NE(f.out.find(c.out), std::string::npos) << f.out;
        EXPECT_NE(f.err.find(c.err), std::string::npos) << f.err;
        EXPECT_EQ(f.out.empty(), *c.out == '\0');
        EXPECT_EQ(f.err.empty(), *c.err == '\0');
    }
    // The switches in any case and with either prefix start a server.
    for (const char* accepted : {"/dontdestroyonparentclose", "-EnableUI"}) {
        plat::testing::ChildProcess server(program, {accepted});
        EXPECT_TRUE(Eventually([] { return std::filesystem::exists(CommServerSocketPath()); })) << accepted;
        EXPECT_EQ(server.Kill(SIGTERM), 0) << accepted;
    }
}

// A server that cannot hold its lock, socket or TCP port says which and why,
// and fails; a second instance still ends quietly.
TEST_F(ProgramLimitsTest, AServerThatCannotHoldItsPlacesFails)
{
    // A start that fails at once, beside which a 5 s wait shows on a loaded machine too.
    std::chrono::steady_clock::duration failsAtOnce{};
    {
        plat::testing::ScopedEnv missing{"XDG_RUNTIME_DIR", runtime.Path() + "/missing"};
        const auto start = std::chrono::steady_clock::now();
        const plat::testing::Finished f = plat::testing::RunToEnd(program, {});
        failsAtOnce = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(f.exitCode, 1);
        EXPECT_NE(f.err.find(runtime.Path() + "/missing/"), std::string::npos) << f.err;
    }
    {
        const std::string deep = runtime.Path() + "/" + std::string(120, 'd');
        std::filesystem::create_directory(deep);
        plat::testing::ScopedEnv tooLong{"XDG_RUNTIME_DIR", deep};
        const auto start = std::chrono::steady_clock::now();
        const plat::testing::Finished f = plat::testing::RunToEnd(program, {});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(f.exitCode, 1);
        EXPECT_NE(f.err.find("File name too long"), std::string::npos) << f.err;
        // Without its socket it makes no port that would look for a server
        // (starting this program again) and wait 5 s for it to appear.
        EXPECT_LT(took, failsAtOnce + std::chrono::seconds(4))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms against "
            << std::chrono::duration_cast<std::chrono::milliseconds>(failsAtOnce).count() << " ms";
    }
    {
        plat::testing::LoopbackListener taken;
        plat::testing::ScopedEnv port{"ZEB_REDIR_PORT", std::to_string(taken.Port())};
        const plat::testing::Finished f = plat::testing::RunToEnd(program, {});
        EXPECT_EQ(f.exitCode, 1);
        EXPECT_NE(f.err.find("TCP port " + std::to_string(taken.Port())), std::string::npos) << f.err;
    }
    plat::testing::ChildProcess first(program, {});
    ASSERT_TRUE(Eventually([] { return std::filesystem::exists(CommServerSocketPath()); }));
    const plat::testing::Finished second = plat::testing::RunToEnd(program, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, "");
}

// Out of descriptors the server refuses what it cannot take, does not spin
// on a socket that stays readable, and serves again once descriptors are free.
TEST_F(ProgramLimitsTest, RunningOutOfDescriptorsRefusesCallsAndRecovers)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' own checks need descriptors (a pipe to probe memory):
    // out of them, they report failures of their own in the server.
    GTEST_SKIP() << "out of descriptors the sanitizer runtime fails, not the server";
#endif
    constexpr int kLimit = 256;
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"}, kLimit);
    ASSERT_TRUE(port.Taken(server));
    const int pid = server.Pid();
    // What an idle server holds once a first client has come and gone, with
    // an application shared that answers nothing.
    {
        Client first(20000);
        ASSERT_NE(first.conn, nullptr);
        std::string reply;
        ASSERT_EQ(first.Send(Block(5, ""), reply), kOk);
    }
    SharedApp app(SharedApp::Answers::None);
    ASSERT_TRUE(app.Shared());
    const size_t baseFds = Settled([&] { return plat::testing::OpenDescriptorCount(pid); });
    const size_t baseThreads = Settled([&] { return plat::testing::ThreadCpuMs(pid).size(); });

    // Calls until the server nears its limit (a sanitizer build accepts
    // slowly), then more than it can take. Each waits for the application's
    // answer: an idle call would be closed to make room.
    const auto nearLimit = [&] { return plat::testing::OpenDescriptorCount(pid) + 16 >= size_t(kLimit); };
    const std::string packet = RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(1));
    std::vector<UniqueFd> calls;
    int beyond = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (server.Running() && beyond < 50 && std::chrono::steady_clock::now() < until) {
        if (UniqueFd fd = ConnectWithin(CRedirPort::RedirServiceID(), 50); fd.Get() >= 0) {
            ::send(fd.Get(), packet.data(), packet.size(), MSG_NOSIGNAL);
            calls.push_back(std::move(fd));
        }
        if (nearLimit()) ++beyond;
    }
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(Eventually(nearLimit, 20000));
    // A 16-bit client waits in the socket's queue while accept fails.
    const int waiting = plat::net::LocalConnect(CommServerSocketPath());
    ASSERT_GE(waiting, 0);
    EXPECT_LT(ProcessCpuMsOver(pid, std::chrono::seconds(2)), 600u) << "the server spins while out of descriptors";
    EXPECT_TRUE(server.Running());

    // Reset: a call closed the plain way is a half-close to the server,
    // which keeps it up to its stall time for the answer it owes.
    for (UniqueFd& call : calls) {
        const linger abort{1, 0};
        ::setsockopt(call.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    calls.clear();
    ::close(waiting);
    {
        // The listening queue takes the call at once; its answer comes once
        // the server has let go of the calls that went (slow in a sanitizer build).
        Client honest(20000);
        ASSERT_NE(honest.conn, nullptr);
        std::string reply;
        EXPECT_TRUE(Eventually([&] { return honest.Send(Block(5, ""), reply) == kOk; }, 60000));
    }
    EXPECT_TRUE(Eventually([&] {
        return plat::testing::OpenDescriptorCount(pid) <= baseFds + 2 &&
               plat::testing::ThreadCpuMs(pid).size() <= baseThreads + 2;
    }, 20000)) << plat::testing::OpenDescriptorCount(pid) << " descriptors, base " << baseFds << "; "
               << plat::testing::ThreadCpuMs(pid).size() << " threads, base " << baseThreads;
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}

// Calls that each sent a keep-alive, took its answer and stay silent, more
// than the server's descriptors can hold: it closes those idle longest to
// make room, so that each new one, and a client after them, is answered at
// once. A call whose request waits for an application's answer, and the
// application's own call, stay.
TEST_F(ProgramLimitsTest, IdleCallsMakeRoomForNewOnes)
{
    constexpr int kLimit = 256;
    // Each call costs the server 3 descriptors or more.
    constexpr int kIdleCalls = kLimit / 2;
    constexpr int kAnswerMs = 2000;
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"}, kLimit);
    ASSERT_TRUE(port.Taken(server));
    SharedApp app(SharedApp::Answers::None);
    ASSERT_TRUE(app.Shared());
    RawCall waiting(CRedirPort::RedirServiceID());
    const std::string request = RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(1));
    ASSERT_EQ(waiting.WriteSome(request), request.size());
    ASSERT_TRUE(Eventually([&] { return app.Taken() == 1; }));

    const std::string packet = RawCall::KeepAlivePacket(1);
    std::vector<std::unique_ptr<RawCall>> idle;
    for (int k = 0; k < kIdleCalls; ++k) {
        SCOPED_TRACE("idle call " + std::to_string(k));
        auto call = std::make_unique<RawCall>(CRedirPort::RedirServiceID());
        ASSERT_TRUE(call->Connected());
        ASSERT_EQ(call->WriteSome(packet), packet.size());
        // A server that has no room for one has none for the next.
        ASSERT_EQ(call->Read(CRPCPacket::kReplyHeadSize, kAnswerMs).size(), CRPCPacket::kReplyHeadSize)
            << plat::testing::OpenDescriptorCount(server.Pid()) << " descriptors of " << kLimit;
        idle.push_back(std::move(call));
    }
    EXPECT_TRUE(idle.front()->ClosedByServer(0)) << "no room was needed: the calls are too few for the limit";
    EXPECT_FALSE(idle.back()->ClosedByServer(0)) << "the call idle shortest was closed";
    EXPECT_FALSE(waiting.ClosedByServer(0)) << "a call awaiting its answer was closed";

    Client later(kAnswerMs);
    ASSERT_NE(later.conn, nullptr);
    DWORD result = 0;
    EXPECT_LT(TimedKeepAlive(later, result), std::chrono::milliseconds(kAnswerMs));
    EXPECT_EQ(result, kOk);
    EXPECT_TRUE(app.Shared()) << "the application's call was closed";
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}

// Clients that keep their calls and come back every second, beside a flood
// of calls that each ask once and go silent, several times what the
// server's descriptors hold: room is made with the flood's calls, also
// those younger than a client's last keep-alive, and every client is
// answered throughout.
TEST_F(ProgramLimitsTest, ClientsThatKeepComingBackOutlastAnIdleCallFlood)
{
    constexpr int kLimit = 256;
    constexpr int kFloodCalls = 3 * kLimit;
    constexpr int kClients = 3;
    constexpr auto kEvery = std::chrono::seconds(1);
    constexpr int kAnswerMs = 2000;
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"}, kLimit);
    ASSERT_TRUE(port.Taken(server));
    std::vector<std::unique_ptr<Client>> clients;
    const auto comeBack = [&] {
        for (size_t c = 0; c < clients.size(); ++c) {
            DWORD result = 0;
            EXPECT_LT(TimedKeepAlive(*clients[c], result), std::chrono::milliseconds(kAnswerMs)) << "client " << c;
            EXPECT_EQ(result, kOk) << "client " << c;
        }
    };
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<Client>(kAnswerMs));
        ASSERT_NE(clients.back()->conn, nullptr);
    }
    // Clients that have come back before.
    comeBack();
    comeBack();

    const std::string packet = RawCall::KeepAlivePacket(1);
    std::vector<std::unique_ptr<RawCall>> flood;
    auto nextRound = std::chrono::steady_clock::now() + kEvery;
    for (int k = 0; k < kFloodCalls && !HasFailure(); ++k) {
        if (std::chrono::steady_clock::now() >= nextRound) {
            comeBack();
            nextRound += kEvery;
        }
        auto call = std::make_unique<RawCall>(CRedirPort::RedirServiceID());
        ASSERT_TRUE(call->Connected()) << "flood call " << k;
        ASSERT_EQ(call->WriteSome(packet), packet.size());
        ASSERT_EQ(call->Read(CRPCPacket::kReplyHeadSize, kAnswerMs).size(), CRPCPacket::kReplyHeadSize)
            << "flood call " << k << ", " << plat::testing::OpenDescriptorCount(server.Pid()) << " descriptors of "
            << kLimit;
        flood.push_back(std::move(call));
    }
    EXPECT_TRUE(flood.front()->ClosedByServer(0)) << "no room was needed: the calls are too few for the limit";
    comeBack();
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}

// Out of descriptors, held by 16-bit clients that never send, the server
// cannot make its TCP port: it waits for its timers instead of spinning.
TEST_F(ProgramLimitsTest, OutOfDescriptorsTheServerRests)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "out of descriptors the sanitizer runtime fails, not the server";
#endif
    constexpr int kLimit = 64;
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"}, kLimit);
    ASSERT_TRUE(port.Taken(server));
    const int pid = server.Pid();
    // More clients than it can take, until its listening queue is full too.
    const auto nearLimit = [&] { return plat::testing::OpenDescriptorCount(pid) + 2 >= size_t(kLimit); };
    std::vector<UniqueFd> silent;
    ASSERT_TRUE(Eventually([&] {
        UniqueFd fd(plat::net::LocalConnectNonBlocking(CommServerSocketPath()));
        const bool refused = fd.Get() < 0;
        if (!refused)
            silent.push_back(std::move(fd));
        return refused && nearLimit();
    })) << plat::testing::OpenDescriptorCount(pid) << " descriptors, " << silent.size() << " clients";
    // A fifth of a core over 5 s.
    EXPECT_LT(ProcessCpuMsOver(pid, std::chrono::seconds(5)), 1000u) << "the server spins out of descriptors";
    EXPECT_TRUE(server.Running());
}

// A server that ends lets go of its instance lock last: whoever gets the lock
// finds the TCP port and the socket free, so a new instance can hold them.
TEST_F(ProgramLimitsTest, TheLockIsFreeOnlyAfterThePortsAre)
{
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"});
    ASSERT_TRUE(port.Taken(server));
    UniqueFd lock(::open(plat::InstanceLock::LockPath(CRedirPort::kServerWindow).c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_GE(lock.Get(), 0);
    ASSERT_NE(::flock(lock.Get(), LOCK_EX | LOCK_NB), 0);  // the server holds it
    bool portAnswered = true;
    bool socketAnswered = true;
    std::thread next([&] {
        // Wakes the moment the server lets go of the lock.
        if (::flock(lock.Get(), LOCK_EX) != 0)
            return;
        portAnswered = ConnectWithin(CRedirPort::RedirServiceID(), 200).Get() >= 0;
        const int fd = plat::net::LocalConnect(CommServerSocketPath());
        socketAnswered = fd >= 0;
        if (fd >= 0)
            ::close(fd);
    });
    EXPECT_EQ(server.Kill(SIGTERM), 0);
    next.join();
    EXPECT_FALSE(portAnswered);
    EXPECT_FALSE(socketAnswered);
}

// A local process that keeps the 16-bit clients' socket queue full (connect
// and close, again and again) does not stop the server: each TCP caller is
// answered in time, and SIGTERM still ends it.
TEST_F(ProgramLimitsTest, AFloodOnTheLocalSocketStopsNoCaller)
{
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"});
    ASSERT_TRUE(port.Taken(server));
    {
        LocalFlood flood(CommServerSocketPath());
        ASSERT_TRUE(Eventually([&] { return flood.FoundQueueFull(); }));
        for (int call = 0; call < 5; ++call) {
            SCOPED_TRACE(call);
            const auto start = std::chrono::steady_clock::now();
            Client client(10000);
            ASSERT_NE(client.conn, nullptr);
            std::string reply;
            EXPECT_EQ(client.Send(Block(5, ""), reply), kOk);
            const auto took = std::chrono::steady_clock::now() - start;
            // A server stuck once stays stuck: no use calling again.
            ASSERT_LT(took, plat::testing::Scaled(std::chrono::seconds(5)))
                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        }
    }
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}
