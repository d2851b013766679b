// Callers and applications on raw lines that the server keeps reading
// whatever it holds for them and whatever they hold back, against the
// server's core in this process. Time bounds are the same clients' figures
// measured in the same run.
#include "CommSrvTestSupport.h"
#include "RawApp.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/PeerShare.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirTiming.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/ResidentMemory.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace comm;
using namespace srvtest;

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEchoTarget = -30;
constexpr int kOtherTarget = -31;

// The bound for an answer that must come at all.
int AnswerMs()
{
    return plat::testing::ScaledMs(10000);
}

// A bound judged by the same clients' own trips, never tighter than a pause
// a loaded machine may put between two packets: one trip alone can take
// well under a millisecond.
Clock::duration NoTighterThanAPause(Clock::duration relative)
{
    return std::max(relative, Clock::duration(std::chrono::milliseconds(plat::testing::ScaledMs(1000))));
}

// Reads until the reply to id comes (other packets are dropped).
std::optional<RawCall::Packet> ReplyTo(RawCall& call, WORD id, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        std::optional<RawCall::Packet> packet =
            call.NextPacket(int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
        if (!packet || (packet->type == kRPCReply && packet->id == id))
            return packet;
    }
    return std::nullopt;
}

// Writes the bytes and reads until the reply to id came: the time it took,
// or Clock::duration::max() when it did not come.
Clock::duration Trip(RawCall& call, const std::string& bytes, WORD id, DWORD* result = nullptr)
{
    const Clock::time_point start = Clock::now();
    if (!call.WriteAll(bytes, AnswerMs()))
        return Clock::duration::max();
    const std::optional<RawCall::Packet> reply = ReplyTo(call, id, AnswerMs());
    if (result && reply)
        *result = reply->result;
    return reply ? Clock::now() - start : Clock::duration::max();
}

// The slowest of a few round trips to the target.
Clock::duration SlowestTrip(RawCall& call, int target, WORD firstId)
{
    Clock::duration slowest{};
    for (WORD id = firstId; id < firstId + 10; ++id)
        slowest = std::max(slowest, Trip(call, RawCall::RequestPacket(id, target, SharedApp::Asking(64)), id));
    return slowest;
}

long long Ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// A line that shares target and reads on, for tests that play the application themselves.
void ShareOn(RawCall& line, int target)
{
    constexpr WORD kCheckId = 900;
    ASSERT_TRUE(line.Connected());
    ASSERT_NE(Trip(line, RawCall::SharePacket(target) + RawCall::KeepAlivePacket(kCheckId), kCheckId),
              Clock::duration::max());
}

}  // namespace

class KeepsReadingTest : public InProcessServerTest {};

// A request to an application that never answers holds up nothing the
// caller sends after it: a request to another application, a keep-alive and
// the cancel of the silent request are answered as quickly as that caller's
// requests alone.
TEST_F(KeepsReadingTest, ARequestToASilentApplicationHoldsUpNothingBehindIt)
{
    constexpr WORD kSilentId = 100;
    SharedApp silent(SharedApp::Answers::None);
    ASSERT_TRUE(silent.Shared());
    RawApp echo(kEchoTarget);
    ASSERT_TRUE(echo.Shared());
    RawCall caller(CRedirPort::RedirServiceID());
    ASSERT_TRUE(caller.Connected());
    const Clock::duration alone = SlowestTrip(caller, kEchoTarget, 1);

    ASSERT_TRUE(caller.WriteAll(RawCall::RequestPacket(kSilentId, SharedApp::kTarget, "1"), AnswerMs()));
    ASSERT_TRUE(Eventually([&] { return silent.Taken() == 1; }));
    Clock::duration behind = Clock::duration::max();
    for (WORD id = 101; id < 104; ++id)
        behind = std::min(behind, Trip(caller, RawCall::RequestPacket(id, kEchoTarget, "echo"), id));
    const Clock::duration keepAlive = Trip(caller, RawCall::KeepAlivePacket(104), 104);
    DWORD cancelled = 0;
    const Clock::duration cancel = Trip(caller, RawCall::CancelPacket(kSilentId), kSilentId, &cancelled);

    const Clock::duration bound = NoTighterThanAPause(10 * alone);
    EXPECT_LT(behind, bound) << "an echo behind the silent request; alone the slowest took " << Ms(alone) << " ms";
    EXPECT_LT(keepAlive, bound) << "a keep-alive behind the silent request";
    EXPECT_LT(cancel, bound) << "the cancel of the silent request";
    EXPECT_EQ(cancelled, kJobCancelled);
}

// X asks Y, then the echo application; Y, before it answers, asks X. Each
// line is read on while requests of its peer wait elsewhere, so all three
// are answered, as quickly as a few round trips of X alone.
TEST_F(KeepsReadingTest, TwoApplicationsThatCallEachOtherAreBothServed)
{
    SharedApp echo;
    ASSERT_TRUE(echo.Shared());
    RawCall x(CRedirPort::RedirServiceID());
    RawCall y(CRedirPort::RedirServiceID());
    ShareOn(x, kEchoTarget);
    ShareOn(y, kOtherTarget);
    const Clock::duration alone = SlowestTrip(x, SharedApp::kTarget, 1);

    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(x.WriteAll(RawCall::RequestPacket(20, kOtherTarget, "a") +
                               RawCall::RequestPacket(21, SharedApp::kTarget, SharedApp::Asking(64)),
                           AnswerMs()));
    const std::optional<RawCall::Packet> toY = y.NextPacket(AnswerMs());
    ASSERT_TRUE(toY && toY->type == kRPCRequest && toY->data == "a");
    ASSERT_TRUE(y.WriteAll(RawCall::RequestPacket(30, kEchoTarget, "b"), AnswerMs()));
    bool echoed = false;
    std::optional<RawCall::Packet> toX;
    while (!(echoed && toX)) {
        std::optional<RawCall::Packet> packet = x.NextPacket(AnswerMs());
        ASSERT_TRUE(packet) << "X got " << (echoed ? "its echo" : "no echo") << " and "
                            << (toX ? "Y's request" : "no request of Y");
        echoed = echoed || (packet->type == kRPCReply && packet->id == 21 && packet->data.size() == 64);
        if (packet->type == kRPCRequest)
            toX = std::move(packet);
    }
    ASSERT_EQ(toX->data, "b");
    ASSERT_TRUE(x.WriteAll(RawCall::ReplyPacket(toX->id, 0, "B"), AnswerMs()));
    const std::optional<RawCall::Packet> yAnswered = ReplyTo(y, 30, AnswerMs());
    ASSERT_TRUE(yAnswered && yAnswered->data == "B");
    ASSERT_TRUE(y.WriteAll(RawCall::ReplyPacket(toY->id, 0, "A"), AnswerMs()));
    const std::optional<RawCall::Packet> xAnswered = ReplyTo(x, 20, AnswerMs());
    ASSERT_TRUE(xAnswered && xAnswered->data == "A");
    EXPECT_LT(Clock::now() - start, NoTighterThanAPause(20 * alone)) << "X alone took " << Ms(alone) << " ms at most";
}

// A single-threaded application with small socket buffers writes each
// reply whole before it reads the next request. Two callers send it one
// large request each at once: the server reads its reply while it writes
// the other request to it, so both are answered, each as quickly as a few
// such requests alone (a server that stops reading the application resets
// its line: both fail). The two share the machine with what else runs, the
// one alone may not: the bound leaves room for that.
TEST_F(KeepsReadingTest, ASingleThreadedApplicationIsServedLargeRequestsSideBySide)
{
    constexpr size_t kSize = 16000000;
    constexpr int kAppBuffers = 64 << 10;
    RawApp app(kEchoTarget, kAppBuffers);
    ASSERT_TRUE(app.Shared());
    const std::string data(kSize, 'x');
    const auto ask = [&](WORD id) {
        RawCall caller(CRedirPort::RedirServiceID());
        const Clock::time_point start = Clock::now();
        if (!caller.WriteAll(RawCall::RequestPacket(id, kEchoTarget, data), AnswerMs()))
            return Clock::duration::max();
        const std::optional<RawCall::Packet> reply = ReplyTo(caller, id, 6 * AnswerMs());
        return reply && reply->result == kOk && reply->data.size() == kSize ? Clock::now() - start
                                                                             : Clock::duration::max();
    };
    std::future<Clock::duration> first = std::async(std::launch::async, ask, 1);
    std::future<Clock::duration> second = std::async(std::launch::async, ask, 2);
    const Clock::duration firstTook = first.get();
    const Clock::duration secondTook = second.get();
    // Measured after, on a server as it was for the two (a fresh one).
    const Clock::duration alone = ask(3);
    ASSERT_NE(alone, Clock::duration::max());
    EXPECT_LT(firstTook, NoTighterThanAPause(10 * alone)) << "one request alone took " << Ms(alone) << " ms";
    EXPECT_LT(secondTook, NoTighterThanAPause(10 * alone)) << "one request alone took " << Ms(alone) << " ms";
    EXPECT_FALSE(app.Failed()) << "the application's line ended";
}

// A caller that writes requests without end and reads no reply: once it has
// taken nothing for a while with replies piling up for it, its requests are
// refused at once. The application answers what it was handed before, then
// falls quiet while the caller goes on writing; it is no longer kept busy at
// the pace the caller writes.
TEST_F(KeepsReadingTest, ACallerThatReadsNoReplyNoLongerKeepsTheApplicationBusy)
{
    RawApp echo(kEchoTarget);
    ASSERT_TRUE(echo.Shared());
    RawCall caller(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
    ASSERT_TRUE(caller.Connected());
    const std::string requests = RawCall::RequestPackets(1000, kEchoTarget, std::string(64, 'r'));
    const auto writeFor = [&](int ms) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            if (caller.Writable(50))
                caller.WriteRepeated(requests);
        }
    };
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(2 * AnswerMs());
    int lastSecond = 0;
    bool quiet = false;
    while (!quiet && Clock::now() < giveUp) {
        const int before = echo.Answered();
        writeFor(1000);
        lastSecond = echo.Answered() - before;
        quiet = lastSecond <= int(CRedirConnection::kHeldPacketLimit);
    }
    EXPECT_TRUE(quiet) << "the application still answered " << lastSecond << " in a second, "
                       << echo.Answered() << " in all";
}

// Callers that write keep-alives without end and read no answer: the
// server's own commands wait in a queue with a bound, so such floods take
// neither the request ids nor the memory other callers need.
TEST_F(KeepsReadingTest, FloodsOfKeepAlivesThatReadNoAnswerLeaveOthersServed)
{
    constexpr int kFloods = 4;
    RawApp echo(kEchoTarget);
    ASSERT_TRUE(echo.Shared());
    std::string keepAlives;
    for (WORD id = 1; id <= 1000; ++id)
        keepAlives += RawCall::KeepAlivePacket(id);
    std::atomic<bool> stop{false};
    std::vector<std::thread> floods;
    for (int k = 0; k < kFloods; ++k) {
        floods.emplace_back([&] {
            RawCall flood(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
            while (!stop) {
                if (flood.Writable(50))
                    flood.WriteRepeated(keepAlives);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // long enough for such floods to pile up
    RawCall honest(CRedirPort::RedirServiceID());
    DWORD echoed = kOk + 1;
    DWORD alive = kOk + 1;
    const bool connected = honest.Connected();
    if (connected) {
        Trip(honest, RawCall::RequestPacket(1, kEchoTarget, "x"), 1, &echoed);
        Trip(honest, RawCall::KeepAlivePacket(2), 2, &alive);
    }
    stop = true;
    for (auto& t : floods)
        t.join();
    ASSERT_TRUE(connected);
    EXPECT_EQ(echoed, kOk);
    EXPECT_EQ(alive, kOk);
}

// A caller that sends its request and then neither reads nor writes: the
// reply lies in the line's buffers, nothing of it taken; the server's own
// clock closes the call once it took nothing for the stall time.
TEST_F(KeepsReadingTest, ACallerThatStopsAfterItsRequestIsClosedAfterTheStall)
{
    // Not scaled: a slow build closes later, never sooner.
    constexpr DWORD stallMs = 2000;
    LoweredWait stall(redir::RedirWaits().replyStallMs, stallMs);
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    RawCall caller(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
    ASSERT_TRUE(caller.Connected());
    ASSERT_TRUE(caller.WriteAll(RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(2000000)),
                                AnswerMs()));
    EXPECT_FALSE(caller.ResetByServer(int(stallMs) / 2)) << "closed before the stall time";
    EXPECT_TRUE(caller.ResetByServer(int(stallMs) + AnswerMs())) << "a caller that takes nothing stays";
}

// Many callers send one request each to one application and read nothing,
// their requests or their answers large: the server reads them all and
// holds each as it comes (a caller that holds nothing at an application gets
// its request through, and its first reply); past the total of all peers the
// caller holding most is refused, or closed once it sent all, never the one
// that asks (how many depends on the application's pace); the application
// is read on and answers, and a caller of another application is served
// throughout.
TEST_F(KeepsReadingTest, LargeRequestsOfManyCallersAreHeldWithinTheTotal)
{
    constexpr size_t kSize = 8000000;
    // At most the total, with what the allocator keeps of the blocks of
    // refused requests, the application's own copy of the one it reads, and
    // what callers closed for the total hold until their lines are down (on
    // a loaded machine, a while); once they are, less. What callers grew
    // past the total before those closes stays: no later growth asks anyone
    // to give way.
    constexpr uint64_t kGrowthBound = redir::PeerShare::kTotalBytes * 3 + (64 << 20);
    constexpr uint64_t kSettledBound = redir::PeerShare::kTotalBytes * 2 + (64 << 20);
    // Each row together far beyond the total that the server holds for all peers.
    struct Row {
        const char* name;
        int callers;
        size_t requestSize;
        size_t answerSize;
    } const rows[] = {{"large requests", 48, kSize, 64},
                      {"large answers", 48, 0, kSize},
                      {"large echoes", 80, kSize, kSize}};
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    RawApp other(kEchoTarget);
    ASSERT_TRUE(other.Shared());
    RawCall honest(CRedirPort::RedirServiceID());
    ASSERT_TRUE(honest.Connected());
    WORD honestId = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string asking = SharedApp::Asking(row.answerSize);
        asking.resize(std::max(asking.size(), row.requestSize), ' ');
        // An id is the line's own: every caller sends the same bytes.
        const std::string request = RawCall::RequestPacket(1, SharedApp::kTarget, asking);
        std::vector<std::unique_ptr<RawCall>> callers;
        for (int c = 0; c < row.callers; ++c) {
            callers.push_back(std::make_unique<RawCall>(CRedirPort::RedirServiceID(), kSmallReceiveBuffer));
            ASSERT_TRUE(callers.back()->Connected());
        }
        const uint64_t before = plat::testing::HeldBytes();

        std::vector<size_t> written(size_t(row.callers), 0);
        uint64_t peak = before;
        Clock::duration slowest{};
        const auto sample = [&] {
            slowest = std::max(slowest, Trip(honest, RawCall::RequestPacket(honestId, kEchoTarget, "echo"), honestId));
            peak = std::max(peak, plat::testing::HeldBytes());
            ++honestId;
        };
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(6 * AnswerMs());
        for (bool all = false; !all && Clock::now() < end;) {
            all = true;
            for (int c = 0; c < row.callers; ++c) {
                written[c] += callers[c]->WriteSome(std::string_view(request).substr(written[c], 1 << 20));
                all = all && written[c] == request.size();
            }
            sample();
        }
        // Answers are made after the last byte came: they are watched a while too.
        for (const Clock::time_point after = Clock::now() + std::chrono::seconds(2); Clock::now() < after;)
            sample();
        int refused = 0;
        int answered = 0;
        int closed = 0;
        // The application answers in the order the requests became whole,
        // not the callers': every answer has the whole time of all of them.
        const Clock::time_point answersBy = Clock::now() + std::chrono::milliseconds(row.callers * AnswerMs() / 8);
        for (auto& caller : callers) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(answersBy - Clock::now());
            const std::optional<RawCall::Packet> reply = caller->NextPacket(int(std::max<int64_t>(left.count(), 0)));
            if (!reply) {
                closed += caller->ClosedByServer(0) ? 1 : 0;
                continue;
            }
            refused += reply->type == kRPCReply && reply->result == kNoBufferSpace ? 1 : 0;
            answered += reply->type == kRPCReply && reply->result == kOk && reply->data.size() == row.answerSize ? 1 : 0;
        }
        EXPECT_LT(peak - before, kGrowthBound) << "bytes held at most";
        EXPECT_TRUE(Eventually([&] { return std::max(plat::testing::HeldBytes(), before) - before < kSettledBound; },
                               AnswerMs()))
            << "bytes held once every answer was made";
        RecordProperty(std::string("PeakHeldMiB ") + row.name, int((peak - before) >> 20));
        EXPECT_EQ(refused + answered + closed, row.callers) << "a caller got no answer and its line stayed open";
        EXPECT_GT(answered, 0);
        EXPECT_LT(slowest, std::chrono::milliseconds(plat::testing::ScaledMs(2000)))
            << "the other caller's slowest answer";
    }
    Client later;
    ASSERT_NE(later.conn, nullptr);
    std::string small = SharedApp::Asking(64);
    CommResTp res;
    EXPECT_EQ(later.conn->DoSWDevJob(small.data(), DWORD(small.size()), res, 10000, nullptr, SharedApp::kTarget, 0, -1),
              kOk)
        << "the application's line was reset";
}

// A caller's requests go on while earlier ones are still at the
// application: a hundred pipelined take a fraction of the time of a
// hundred one at a time.
TEST_F(KeepsReadingTest, PipelinedRequestsGoFasterThanOneAtATime)
{
    constexpr WORD kRequests = 100;
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    RawCall caller(CRedirPort::RedirServiceID());
    ASSERT_TRUE(caller.Connected());
    const auto oneAtATime = [&] {
        const Clock::time_point start = Clock::now();
        for (WORD id = 1; id <= kRequests; ++id)
            if (Trip(caller, RawCall::RequestPacket(id, SharedApp::kTarget, SharedApp::Asking(64)), id) ==
                Clock::duration::max())
                return Clock::duration::max();
        return Clock::now() - start;
    };
    const auto pipelined = [&] {
        return Trip(caller, RawCall::RequestPackets(kRequests, SharedApp::kTarget, SharedApp::Asking(64)), kRequests);
    };
    Clock::duration single = Clock::duration::max();
    Clock::duration piped = Clock::duration::max();
    // The fastest of several rounds: a loaded machine stalls single rounds.
    for (int round = 0; round < 6; ++round) {
        single = std::min(single, oneAtATime());
        piped = std::min(piped, pipelined());
    }
    ASSERT_NE(single, Clock::duration::max());
    // One request in flight at a time made both the same.
    EXPECT_LT(4 * piped, 3 * single) << "pipelined " << Ms(piped) << " ms, one at a time " << Ms(single) << " ms";
    RecordProperty("PipelinedMs", int(Ms(piped)));
    RecordProperty("OneAtATimeMs", int(Ms(single)));
}
