// Callers of the TCP port that do not play along, against the server's core
// in this process with its long waits lowered: one that never reads its
// replies, one that stops inside a packet, one that never sends a whole
// packet. Each is read on within its share or closed, and the others are
// served meanwhile.
#include "CommSrvTestSupport.h"
#include "RawApp.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirTiming.h"
#include "COMMSRV/server/SilentCalls.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/ResidentMemory.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace comm;
using namespace srvtest;

using Clock = std::chrono::steady_clock;

namespace {

// This process's log in a file of a temporary folder while the object lives.
class LogToFile {
public:
    LogToFile() { zebutil::EnableLogOutput(Path().c_str()); }
    ~LogToFile() { zebutil::DisableLogOutput(); }
    std::string Path() const { return m_folder.File("server.log"); }
    // The lines that hold text (all lines for an empty one).
    size_t Lines(const std::string& text = "") const
    {
        std::ifstream file(Path());
        size_t lines = 0;
        for (std::string line; std::getline(file, line);)
            lines += line.find(text) != std::string::npos ? 1 : 0;
        return lines;
    }

private:
    plat::testing::TempDir m_folder;
};

// The result of the reply to id that comes within ms (other packets are read
// and dropped); none when it did not come.
std::optional<DWORD> ResultOf(RawCall& call, WORD id, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        const std::optional<RawCall::Packet> packet = call.NextPacket(int(left.count()));
        if (!packet)
            return std::nullopt;
        if (packet->type == kRPCReply && packet->id == id)
            return packet->result;
    }
    return std::nullopt;
}

}  // namespace

class HostileCallsTest : public InProcessServerTest {};

// The flooder writes requests and never reads: the server reads on
// whatever it holds for it (its writes never block for long), holds a
// bounded share for it and refuses or drops what is beyond, serves a client
// that comes meanwhile within a second, and drops the flooder once it took
// no reply byte for the stall time.
TEST_F(HostileCallsTest, AClientThatNeverReadsIsReadOnWithinItsShareThenDroppedWhileOthersAreServed)
{
    constexpr uint64_t kGrowthBound = 32 << 20;
    LoweredWait stall(redir::RedirWaits().replyStallMs, 5000);
    RawCall flooder(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
    ASSERT_TRUE(flooder.Connected());
    std::string burst;
    for (WORD id = 1; id <= 512; ++id)
        burst += RawCall::KeepAlivePacket(id);
    std::unique_ptr<Client> later;

    const uint64_t before = plat::testing::HeldBytes();
    uint64_t peak = before;
    const Clock::time_point end = Clock::now() + plat::testing::Scaled(std::chrono::seconds(60));
    Clock::time_point lastProgress = Clock::now();
    Clock::duration longestBlock{};
    bool dropped = false;
    while (!dropped && Clock::now() < end) {
        if (flooder.Writable(100) && flooder.WriteRepeated(burst) != 0) {
            longestBlock = std::max(longestBlock, Clock::now() - lastProgress);
            lastProgress = Clock::now();
        }
        peak = std::max(peak, plat::testing::HeldBytes());
        if (!later) {
            later = std::make_unique<Client>();
            ASSERT_NE(later->conn, nullptr);
            DWORD result = 0;
            EXPECT_LT(TimedKeepAlive(*later, result), plat::testing::Scaled(std::chrono::seconds(1)));
            EXPECT_EQ(result, kOk);
        }
        dropped = flooder.ResetByServer(0);
    }
    EXPECT_TRUE(dropped) << "a client that takes no reply byte stays";
    EXPECT_LT(longestBlock, plat::testing::Scaled(std::chrono::milliseconds(1500)))
        << "the server stopped reading a client that takes no replies";
    EXPECT_LT(peak - before, kGrowthBound) << "bytes held for a client that reads none";
    DWORD result = 0;
    EXPECT_LT(TimedKeepAlive(*later, result), plat::testing::Scaled(std::chrono::seconds(1)));
    EXPECT_EQ(result, kOk);
}

// A client that asks on and reads nothing: the server writes each reply
// into the kernel's buffer, which takes them long after the client's window
// closed; once more than its soft share is held for it, the client is
// dropped when it took nothing for the stall time, however often the server
// wrote to it.
TEST_F(HostileCallsTest, AClientThatAsksOnButTakesNoReplyIsDroppedAfterTheStall)
{
    const DWORD stallMs = DWORD(plat::testing::ScaledMs(2000));
    LoweredWait stall(redir::RedirWaits().replyStallMs, stallMs);
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    RawCall asker(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
    ASSERT_TRUE(asker.Connected());
    // 64 replies of 16 KiB a half second: its window is full at once, its
    // soft share passed within a second or two.
    const std::string few = RawCall::RequestPackets(64, SharedApp::kTarget, SharedApp::Asking(16 << 10));
    const Clock::time_point start = Clock::now();
    const auto bound = std::chrono::milliseconds(stallMs) + std::chrono::seconds(10);
    bool dropped = false;
    while (!dropped && Clock::now() - start < bound) {
        asker.WriteSome(few);
        dropped = asker.ResetByServer(500);
    }
    EXPECT_TRUE(dropped) << "a client that takes no reply byte stays while it asks";
}

// Clients that read their replies but ask without pause, more than one
// server thread can answer: each gets its turn, and so does a client that
// comes meanwhile, which is taken and answered in time.
TEST_F(HostileCallsTest, GreedyClientsLeaveTheOthersTheirTurn)
{
    constexpr int kGreedy = 4;
    std::string burst;
    for (WORD id = 1; id <= 512; ++id)
        burst += RawCall::KeepAlivePacket(id);
    std::atomic<bool> stop{false};
    std::vector<std::thread> asking;
    for (int k = 0; k < kGreedy; ++k) {
        asking.emplace_back([&] {
            RawCall greedy(CRedirPort::RedirServiceID());
            while (!stop && greedy.Pump(burst, 100)) {
            }
        });
    }
    Client(5000).Barrier();  // the server is busy with the greedy clients by now

    for (int k = 0; k < 5; ++k) {
        const Clock::time_point start = Clock::now();
        Client later(5000);
        ASSERT_NE(later.conn, nullptr);
        DWORD result = 0;
        TimedKeepAlive(later, result);
        EXPECT_EQ(result, kOk);
        EXPECT_LT(Clock::now() - start, plat::testing::Scaled(std::chrono::seconds(1))) << "client " << k;
    }
    stop = true;
    for (auto& t : asking)
        t.join();
}

// Silence rules with lowered waits: a call that stops inside a packet goes
// after the in-packet wait, one that never sends a whole packet after the
// first-packet wait, and one that sent a whole packet is kept.
TEST_F(HostileCallsTest, SilentCallsAreClosedOnlyUntilTheirFirstWholePacket)
{
    commsrv::SilenceWaits& waits = commsrv::CallSilenceWaits();
    LoweredWait insidePacket(waits.insidePacketMs, 500);
    LoweredWait firstPacket(waits.firstPacketMs, 4000);
    const std::string packet = RawCall::KeepAlivePacket(1);

    RawCall silent(CRedirPort::RedirServiceID());
    RawCall half(CRedirPort::RedirServiceID());
    RawCall served(CRedirPort::RedirServiceID());
    ASSERT_TRUE(silent.Connected() && half.Connected() && served.Connected());
    ASSERT_EQ(half.WriteSome(packet.substr(0, 10)), 10u);
    ASSERT_EQ(served.WriteSome(packet), packet.size());

    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(half.ClosedByServer(3500)) << "a call stalled inside its first packet stays";
    EXPECT_FALSE(silent.ClosedByServer(0)) << "the silent call went before its wait";
    EXPECT_TRUE(silent.ClosedByServer(15000)) << "a call that never sends a packet stays";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3000));
    EXPECT_FALSE(served.ClosedByServer(1000)) << "a call that sent a whole packet was closed";
}

// The server's line for calls whose caller went before they were set up.
constexpr const char* kCallersGoneLine = "calls at the system port whose caller went before they were set up";

// Callers that reset their call while it waits in the listening queue: the
// server closes each as it takes it and takes the next at once, so a client
// that comes after the burst is answered in time, and the log tells of the
// burst in one line, not one per call.
TEST_F(HostileCallsTest, ABurstOfResetCallsLocksNoClientOut)
{
    constexpr int kResets = 300;
    const LogToFile log;
    const size_t head = log.Lines();
    for (int k = 0; k < kResets; ++k) {
        RawCall call(CRedirPort::RedirServiceID());
        ASSERT_TRUE(call.Connected()) << "call " << k;
        call.Reset();
    }
    Client later;
    ASSERT_NE(later.conn, nullptr);
    DWORD result = 0;
    EXPECT_LT(TimedKeepAlive(later, result), plat::testing::Scaled(std::chrono::seconds(2)));
    EXPECT_EQ(result, kOk);
    // Within one housekeeping period (60 s) one line of the series at most,
    // and none of a call of its own.
    EXPECT_LE(log.Lines(kCallersGoneLine), 1u) << plat::testing::TempDir::Read(log.Path());
    EXPECT_EQ(log.Lines() - head, log.Lines(kCallersGoneLine)) << plat::testing::TempDir::Read(log.Path());
}

// Calls that break after the server took them, amid calls whose caller went
// before they were set up: a broken call brings the housekeeping forward
// once a period, not once each, so the series is told in one line.
TEST_F(HostileCallsTest, ManyBrokenCallsWriteOneLineAPeriod)
{
    constexpr int kBroken = 100;
    constexpr int kGoneEach = 5;
    const std::string packet = RawCall::KeepAlivePacket(1);
    const LogToFile log;
    for (int k = 0; k < kBroken; ++k) {
        RawCall taken(CRedirPort::RedirServiceID());
        ASSERT_TRUE(taken.Connected()) << "call " << k;
        ASSERT_EQ(taken.WriteSome(packet), packet.size());
        ASSERT_EQ(taken.Read(CRPCPacket::kReplyHeadSize, 10000).size(), CRPCPacket::kReplyHeadSize) << "call " << k;
        taken.Reset();
        for (int j = 0; j < kGoneEach; ++j)
            RawCall(CRedirPort::RedirServiceID()).Reset();
    }
    Client later;
    ASSERT_NE(later.conn, nullptr);
    later.Barrier();
    EXPECT_LE(log.Lines(kCallersGoneLine), 1u) << plat::testing::TempDir::Read(log.Path());
}

// Callers that each put requests at one of a few applications that read
// them and never answer, and hang up: with a reset, or with a close after
// which the server still owes them their replies for a while. Each row asks
// more than the 65535 request ids of the process in all. Each caller, and
// then a caller after them all, gets its keep-alive answered, and an echo
// through another application too.
TEST_F(HostileCallsTest, CallersThatHangUpOnSilentApplicationsLeaveRequestIdsToOthers)
{
    constexpr int kSilentTargets[] = {-30, -31, -32, -33};
    constexpr int kEchoTarget = -34;
    constexpr WORD kRequests = 250;  // fewer than a caller may have held
    constexpr WORD kCheckId = 1000;
    const int answerMs = plat::testing::ScaledMs(10000);
    std::vector<std::unique_ptr<RawApp>> silent;
    for (const int target : kSilentTargets) {
        silent.push_back(std::make_unique<RawApp>(target, 0, RawApp::Answers::None));
        ASSERT_TRUE(silent.back()->Shared());
    }
    RawApp echo(kEchoTarget);
    ASSERT_TRUE(echo.Shared());

    // A reset caller's routes go at once; a closed one's (two ids each) stay
    // while the server waits to send the caller its replies.
    struct Row {
        const char* hangUp;
        bool reset;
        int callers;
    } const rows[] = {{"reset", true, 270}, {"close", false, 160}};
    for (const Row& row : rows) {
        for (int k = 0; k < row.callers; ++k) {
            const int target = kSilentTargets[size_t(k) % std::size(kSilentTargets)];
            // The keep-alive behind the requests is answered once they all went on.
            const std::string requests =
                RawCall::RequestPackets(kRequests, target, "x") + RawCall::KeepAlivePacket(kCheckId);
            RawCall caller(CRedirPort::RedirServiceID());
            ASSERT_TRUE(caller.Connected()) << row.hangUp << " caller " << k;
            ASSERT_TRUE(caller.WriteAll(requests, answerMs)) << row.hangUp << " caller " << k;
            ASSERT_EQ(ResultOf(caller, kCheckId, answerMs), kOk) << row.hangUp << " caller " << k;
            if (row.reset)
                caller.Reset();
        }
        RawCall other(CRedirPort::RedirServiceID());
        ASSERT_TRUE(other.Connected());
        ASSERT_TRUE(other.WriteAll(RawCall::KeepAlivePacket(1), answerMs));
        EXPECT_EQ(ResultOf(other, 1, answerMs), kOk) << row.hangUp;
        ASSERT_TRUE(other.WriteAll(RawCall::RequestPacket(2, kEchoTarget, "echo"), answerMs));
        EXPECT_EQ(ResultOf(other, 2, answerMs), kOk) << row.hangUp;
        if (row.reset) {
            // Their routes ended with them: each silent application is reached again.
            for (size_t k = 0; k < silent.size(); ++k) {
                const int taken = silent[k]->Taken();
                ASSERT_TRUE(other.WriteAll(RawCall::RequestPacket(WORD(3 + k), kSilentTargets[k], "x"), answerMs));
                EXPECT_TRUE(Eventually([&] { return silent[k]->Taken() > taken; }, answerMs)) << k;
            }
        }
    }
}
