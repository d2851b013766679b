// The server program under a low descriptor limit with callers that hold
// its connections without using them: silent calls and a client that never
// reads. An honest client is answered within a second all the while.
#include "CommSrvTestSupport.h"
#include "RawCall.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>

using namespace comm;
using namespace srvtest;

namespace {

using Clock = std::chrono::steady_clock;

// The soft and hard "Max open files" of a process.
std::pair<std::string, std::string> DescriptorLimits(int pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max open files", 0) != 0)
            continue;
        std::istringstream fields(line.substr(sizeof "Max open files" - 1));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    return {};
}

// A client that pushes keep-alive requests and never reads, on a thread of
// its own, at a pace whose answers stay inside its hard share for the test's
// time (past it, the server closes it for its own sake).
class Flooder {
public:
    explicit Flooder(uint16_t port) : m_call(port, kSmallReceiveBuffer)
    {
        for (WORD id = 1; id <= 256; ++id)
            m_burst += RawCall::KeepAlivePacket(id);
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (m_call.Writable(100))
                    m_call.WriteRepeated(m_burst);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~Flooder()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Connected() const { return m_call.Connected(); }
    RawCall& Call() { return m_call; }

private:
    RawCall m_call;
    std::string m_burst;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};


}  // namespace

class ProgramCrowdTest : public ServerEnvTest {
protected:
    const std::string program = plat::testing::BesideTestProgram("Zeb_CommSrv");
    ProgramPort port;
};

TEST_F(ProgramCrowdTest, SilentCallsAndAClientThatNeverReadsLeaveAnHonestClientServed)
{
    constexpr int kLimit = 512;
    constexpr int kSilentCalls = 100;
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"}, kLimit);
    ASSERT_TRUE(port.Taken(server));
    Client honest(20000);
    ASSERT_NE(honest.conn, nullptr);
    // It has come back before the crowd: a call that asked once at most may
    // be closed for room, and a busy machine may bring the crowd before the
    // honest client's first request.
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(honest.conn->RedirSrv_ReportAliveState(), kOk);
    Flooder flooder(CRedirPort::RedirServiceID());
    ASSERT_TRUE(flooder.Connected());

    // More silent calls than the limit admits connections, all at once.
    std::vector<std::unique_ptr<RawCall>> silent;
    for (int k = 0; k < kSilentCalls; ++k) {
        silent.push_back(std::make_unique<RawCall>(CRedirPort::RedirServiceID()));
        ASSERT_TRUE(silent.back()->Connected()) << "call " << k << " was not taken into the queue";
    }
    // The server works through them while the honest client asks on.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(8);
    int rounds = 0;
    while (Clock::now() < end) {
        DWORD result = 0;
        ASSERT_LT(TimedKeepAlive(honest, result), plat::testing::Scaled(std::chrono::seconds(1)))
            << "round " << rounds;
        ASSERT_EQ(result, kOk);
        ++rounds;
    }
    // A client that comes now is taken and answered in time too.
    const Clock::time_point start = Clock::now();
    Client late(1000);
    ASSERT_NE(late.conn, nullptr);
    DWORD result = 0;
    TimedKeepAlive(late, result);
    EXPECT_EQ(result, kOk);
    EXPECT_LT(Clock::now() - start, plat::testing::Scaled(std::chrono::seconds(1)));

    size_t closed = 0;
    for (auto& call : silent)
        closed += call->ClosedByServer(0) ? 1 : 0;
    EXPECT_GT(closed, 0u) << "no silent call made room";
    EXPECT_FALSE(flooder.Call().ResetByServer(0)) << "a client that sent whole packets made room";
    EXPECT_TRUE(server.Running());
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}

// Calls reset while they wait in the listening queue (queued while the
// server was stopped, so that none is taken before its reset): the server
// closes them one after the other at once and answers the next client in time.
TEST_F(ProgramCrowdTest, AQueueOfResetCallsLocksNoClientOut)
{
    constexpr int kResets = 300;
    plat::testing::ChildProcess server(program, {"-DONTDESTROYONPARENTCLOSE"});
    ASSERT_TRUE(port.Taken(server));
    Client(20000).Barrier();  // its system port waits for callers
    ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
    for (int k = 0; k < kResets; ++k) {
        RawCall call(CRedirPort::RedirServiceID());
        ASSERT_TRUE(call.Connected()) << "call " << k;
        call.Reset();
    }
    ASSERT_EQ(::kill(server.Pid(), SIGCONT), 0);
    Client later;
    ASSERT_NE(later.conn, nullptr);
    DWORD result = 0;
    EXPECT_LT(TimedKeepAlive(later, result), plat::testing::Scaled(std::chrono::seconds(2)));
    EXPECT_EQ(result, kOk);
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}

TEST_F(ProgramCrowdTest, TheSoftDescriptorLimitIsRaisedToTheHardOne)
{
    plat::testing::ChildProcess server("sh", {"-c", "ulimit -Sn 256 && exec \"$0\" -DONTDESTROYONPARENTCLOSE", program});
    ASSERT_TRUE(port.Taken(server));
    const auto [soft, hard] = DescriptorLimits(server.Pid());
    ASSERT_FALSE(hard.empty());
    EXPECT_EQ(soft, hard);
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}
