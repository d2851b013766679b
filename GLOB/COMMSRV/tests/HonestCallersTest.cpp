// Honest callers as the field has them (slow readers, deep pipelines, large
// uploads, large replies side by side, a slow application, a cancel, a
// 16-bit client's polls) through the server's core in this
// process: every request is answered 0, none refused, reset or left without
// an answer. Then hostile callers, beside which another caller is served.
#include "CommSrvTestSupport.h"
#include "RawApp.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/MessageSink.h"
#include "COMM/redirector/PeerShare.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirTiming.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/ThreadCpu.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace comm;
using namespace srvtest;

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEchoTarget = -30;
constexpr int kLateTarget = -31;

int AnswerMs()
{
    return plat::testing::ScaledMs(20000);
}

constexpr size_t kLargeReply = 3000000;
constexpr WORD kLargeRounds = 5;
constexpr int kLargeAsksPerThread = 10;

// How the requests of a row ended.
struct Outcome {
    int asked = 0;
    int answered = 0;  // result 0 with the data asked
    int refused = 0;
    int wrong = 0;     // another result, or data of another size
    int missing = 0;   // no answer, or the line closed

    Outcome& operator+=(const Outcome& other)
    {
        asked += other.asked;
        answered += other.answered;
        refused += other.refused;
        wrong += other.wrong;
        missing += other.missing;
        return *this;
    }
};

// Reads the answers to count requests, each with size bytes of data.
void ReadAnswers(RawCall& call, int count, size_t size, Outcome& out)
{
    out.asked += count;
    for (int k = 0; k < count; ++k) {
        const std::optional<RawCall::Packet> reply = call.NextPacket(AnswerMs());
        if (!reply || reply->type != kRPCReply) {
            out.missing += count - k;
            return;
        }
        if (reply->result == kNoBufferSpace)
            ++out.refused;
        else if (reply->result == kOk && reply->data.size() == size)
            ++out.answered;
        else
            ++out.wrong;
    }
}

// Reads the answers to requests of several targets, in whatever order they
// come, each within ms: by id, the size of the data asked.
void ReadAnswersTo(RawCall& call, std::map<WORD, size_t> asked, int ms, Outcome& out)
{
    const size_t count = asked.size();
    out.asked += int(count);
    for (size_t k = 0; k < count; ++k) {
        const std::optional<RawCall::Packet> reply = call.NextPacket(ms);
        if (!reply || reply->type != kRPCReply) {
            out.missing += int(count - k);
            return;
        }
        const auto of = asked.find(reply->id);
        if (of == asked.end())
            ++out.wrong;
        else if (reply->result == kNoBufferSpace)
            ++out.refused;
        else if (reply->result == kOk && reply->data.size() == of->second)
            ++out.answered;
        else
            ++out.wrong;
        if (of != asked.end())
            asked.erase(of);
    }
}

// count small echoes written at once, read after a pause.
std::function<Outcome()> PipelinedEchoes(WORD count, std::chrono::milliseconds readAfter = {})
{
    return [=] {
        Outcome out;
        RawCall caller(CRedirPort::RedirServiceID());
        caller.WriteAll(RawCall::RequestPackets(count, kEchoTarget, std::string(16, 's')), AnswerMs());
        std::this_thread::sleep_for(readAfter);
        ReadAnswers(caller, count, 16, out);
        return out;
    };
}

std::string Padded(size_t asked, size_t size)
{
    std::string data = SharedApp::Asking(asked);
    data.resize(size, ' ');
    return data;
}

// The first part of a request that announces dataLength bytes and carries
// carried of them, under packet number 1.
std::string FirstPart(WORD id, int target, DWORD dataLength, size_t carried)
{
    std::string part = RawCall::RequestPacket(id, target, std::string(carried, 'u'));
    // The unsplit packet's head and extension, now announcing more than it carries.
    part[1] = char(0x81);
    for (int k = 0; k < 4; ++k)
        part[20 + k] = char(dataLength >> (8 * k));
    return part;
}

// A following part of packet number 1 with size bytes.
std::string NextPart(size_t size)
{
    std::string part = {char(kRPCRequest), char(0x01)};
    for (int k = 0; k < 4; ++k)
        part += char(size >> (8 * k));
    return part + std::string(size, 'u');
}

// Another caller's echoes of 64 bytes to target every pause while busy() holds.
Outcome EchoWhile(int target, const std::function<bool()>& busy, std::chrono::milliseconds pause)
{
    Outcome out;
    RawCall other(CRedirPort::RedirServiceID());
    const std::string data = target == SharedApp::kTarget ? Padded(64, 64) : std::string(64, 'e');
    for (WORD id = 1; busy() && id < 2000; ++id) {
        if (!other.WriteAll(RawCall::RequestPacket(id, target, data), AnswerMs())) {
            ++out.missing;
            break;
        }
        ReadAnswers(other, 1, 64, out);
        std::this_thread::sleep_for(pause);
    }
    return out;
}

// A 16-bit client that asks whether its client is registered, every pause
// while busy() holds; each poll is answered within the answer time.
Outcome PollWhile(const std::function<bool()>& busy, std::chrono::milliseconds pause)
{
    const std::string poll = Hex("00 00 00 02 00 00 00 00");
    const std::string notRegistered = Hex("00 00 00 40 00 00 00 00");
    Outcome out;
    Socket16 client;
    for (int k = 0; (k == 0 || busy()) && k < 5000; ++k) {
        ++out.asked;
        if (!client.Connected()) {
            ++out.missing;
            break;
        }
        client.Write(poll);
        const std::string response = client.Read(notRegistered.size(), AnswerMs());
        if (response.size() < notRegistered.size()) {
            ++out.missing;
            break;
        }
        (response == notRegistered ? out.answered : out.wrong) += 1;
        std::this_thread::sleep_for(pause);
    }
    return out;
}

// A load on a thread of its own and, while it runs, what asks() asks
// beside it: the two counted together.
Outcome Beside(const std::function<Outcome()>& load,
               const std::function<Outcome(const std::function<bool()>&)>& asks)
{
    std::atomic<bool> done{false};
    Outcome loaded;
    std::thread running([&] {
        loaded = load();
        done = true;
    });
    Outcome out = asks([&] { return !done; });
    running.join();
    return out += loaded;
}

// A line that shares target and then reads nothing.
bool ShareAndReadNothing(RawCall& line, int target)
{
    constexpr WORD kCheckId = 900;
    if (!line.Connected() || !line.WriteAll(RawCall::SharePacket(target) + RawCall::KeepAlivePacket(kCheckId), 5000))
        return false;
    const std::optional<RawCall::Packet> reply = line.NextPacket(AnswerMs());
    return reply && reply->id == kCheckId;
}

// Five rounds of two 3 MB replies asked at once by one caller.
Outcome LargeRepliesPipelined()
{
    Outcome out;
    RawCall caller(CRedirPort::RedirServiceID());
    for (WORD round = 0; round < kLargeRounds; ++round) {
        caller.WriteAll(RawCall::RequestPacket(WORD(2 * round + 1), SharedApp::kTarget, SharedApp::Asking(kLargeReply)) +
                            RawCall::RequestPacket(WORD(2 * round + 2), SharedApp::kTarget, SharedApp::Asking(kLargeReply)),
                        AnswerMs());
        ReadAnswers(caller, 2, kLargeReply, out);
    }
    return out;
}

// A reply of size bytes from the shared application; got its size.
DWORD AskReply(Client& client, size_t size, size_t& got, WndMsgTp* progress = nullptr, CommResTp* into = nullptr)
{
    std::string asking = SharedApp::Asking(size);
    CommResTp own;
    CommResTp& res = into ? *into : own;
    const DWORD result = client.conn->DoSWDevJob(asking.data(), DWORD(asking.size()), res, DWORD(AnswerMs()), progress,
                                                 SharedApp::kTarget, 0, -1);
    got = res.m_Reply.GetSize();
    return result;
}

// Counts the end of a request cancelled while its large reply came: the
// cancel's result, or the whole reply when the cancel came too late.
void CountCancelled(DWORD result, size_t size, Outcome& out)
{
    (result == kJobCancelled || (result == kOk && size == kLargeReply) ? out.answered : out.wrong) += 1;
}

// Tells when a part of a reply came.
class PartCame : public MessageSink {
public:
    void Post(DWORD, uintptr_t received, intptr_t) override
    {
        if (received > 0)
            m_came.SetEvent();
    }
    bool Within(int ms) { return m_came.Wait(DWORD(ms)) == WAIT_OBJECT_0; }

private:
    CEvent m_came{false, true};
};

// Two threads of one client on one line, each asking ten 3 MB replies.
Outcome LargeRepliesOfTwoThreads()
{
    Outcome out;
    Client client;
    std::vector<DWORD> results(2 * kLargeAsksPerThread, kOk + 1);
    std::vector<size_t> sizes(2 * kLargeAsksPerThread, 0);
    auto ask = [&](int first) {
        for (int k = first; k < first + kLargeAsksPerThread; ++k)
            results[k] = AskReply(client, kLargeReply, sizes[k]);
    };
    std::thread second(ask, kLargeAsksPerThread);
    ask(0);
    second.join();
    out.asked = 2 * kLargeAsksPerThread;
    for (int k = 0; k < out.asked; ++k) {
        if (results[k] == kNoBufferSpace)
            ++out.refused;
        else if (results[k] == kOk && sizes[k] == kLargeReply)
            ++out.answered;
        else
            ++out.wrong;
    }
    return out;
}

constexpr size_t kEchoChunk = 1 << 16;

// One read of what came within the answer time: its count, or 0 or less.
long ReadWithin(int fd, std::vector<char>& buf)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, AnswerMs()) == 1 ? plat::testing::ReadSome(fd, buf.data(), buf.size()) : 0;
}

// The process's CPU time to echo the same bytes through a plain loopback
// peer, sent by one thread and read by another: what moving them costs this
// machine now. Max when they did not come back whole.
std::chrono::milliseconds PlainEchoCpuOf(size_t bytes)
{
    plat::testing::LoopbackListener listener;
    plat::testing::UniqueFd caller = plat::testing::ConnectLoopback(listener.Port());
    plat::testing::UniqueFd echo = listener.Accept(AnswerMs());
    if (!caller.IsOpen() || !echo.IsOpen())
        return std::chrono::milliseconds::max();
    const uint64_t start = plat::testing::ProcessCpuMs();
    std::thread echoing([fd = echo.Get(), bytes] {
        std::vector<char> buf(kEchoChunk);
        for (size_t done = 0; done < bytes;) {
            const long n = ReadWithin(fd, buf);
            if (n <= 0 || !plat::testing::WriteAll(fd, std::string_view(buf.data(), size_t(n))))
                return;
            done += size_t(n);
        }
    });
    std::thread sending([fd = caller.Get(), bytes] {
        const std::string reply(kLargeReply, 'r');
        for (size_t sent = 0; sent < bytes && plat::testing::WriteAll(fd, reply);)
            sent += reply.size();
    });
    std::vector<char> buf(kEchoChunk);
    size_t back = 0;
    while (back < bytes) {
        const long n = ReadWithin(caller.Get(), buf);
        if (n <= 0)
            break;
        back += size_t(n);
    }
    const bool whole = back == bytes;
    ::shutdown(caller.Get(), SHUT_RDWR);
    sending.join();
    echoing.join();
    const uint64_t took = plat::testing::ProcessCpuMs() - start;
    return whole ? std::chrono::milliseconds(std::max<uint64_t>(took, 1)) : std::chrono::milliseconds::max();
}

struct Row {
    const char* name;
    std::function<Outcome()> run;
};

}  // namespace

class HonestCallersTest : public InProcessServerTest {
protected:
    void SetUp() override
    {
        InProcessServerTest::SetUp();
        m_echo = std::make_unique<RawApp>(kEchoTarget);
        m_app = std::make_unique<SharedApp>();
        ASSERT_TRUE(m_echo->Shared());
        ASSERT_TRUE(m_app->Shared());
    }
    void TearDown() override
    {
        m_app.reset();
        m_echo.reset();
        InProcessServerTest::TearDown();
    }

    std::unique_ptr<RawApp> m_echo;
    std::unique_ptr<SharedApp> m_app;
};

TEST_F(HonestCallersTest, EveryRequestIsAnsweredNothingRefusedResetOrMissing)
{
    // The stall rule at a few seconds: a reader that takes a little each
    // second for longer than that is not a staller.
    const DWORD stallMs = DWORD(plat::testing::ScaledMs(3000));
    LoweredWait stall(redir::RedirWaits().replyStallMs, stallMs);
    const std::vector<Row> rows = {
        {"a reply of 300 kB read at 1 kB a second",
         [&] {
             Outcome out;
             RawCall caller(CRedirPort::RedirServiceID());
             caller.WriteAll(RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(300000)), AnswerMs());
             const uint64_t got = caller.ReadReply(int(4 * stallMs) + AnswerMs(), {1000, int(3 * stallMs), 1000});
             out.asked = 1;
             (got == 300000 ? out.answered : out.missing) += 1;
             return out;
         }},
        {"an 8 kB echo read at 1 kB a second through small buffers",
         [&] {
             Outcome out;
             RawCall caller(CRedirPort::RedirServiceID(), kSmallReceiveBuffer, kSmallReceiveBuffer);
             caller.WriteAll(RawCall::RequestPacket(1, kEchoTarget, std::string(8000, 'k')), AnswerMs());
             out.asked = 1;
             (caller.ReadReply(AnswerMs(), {1000, 8000, 1000}) == 8000 ? out.answered : out.missing) += 1;
             return out;
         }},
        {"keep-alives with pauses longer than the stall time",
         [&] {
             Outcome out;
             RawCall caller(CRedirPort::RedirServiceID());
             for (WORD id = 1; id <= 3; ++id) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(stallMs + 500));
                 caller.WriteAll(RawCall::KeepAlivePacket(id), AnswerMs());
                 ReadAnswers(caller, 1, 0, out);
             }
             return out;
         }},
        {"100 small echoes pipelined, read at once", PipelinedEchoes(100)},
        {"300 small echoes pipelined, read at once", PipelinedEchoes(300)},
        {"1000 small echoes pipelined, read two seconds later", PipelinedEchoes(1000, std::chrono::seconds(2))},
        {"1000 keep-alives, read two seconds later",
         [] {
             Outcome out;
             RawCall caller(CRedirPort::RedirServiceID());
             std::string keepAlives;
             for (WORD id = 1; id <= 1000; ++id)
                 keepAlives += RawCall::KeepAlivePacket(id);
             caller.WriteAll(keepAlives, AnswerMs());
             std::this_thread::sleep_for(std::chrono::seconds(2));
             ReadAnswers(caller, 1000, 0, out);
             return out;
         }},
        {"large replies pipelined two at a time", LargeRepliesPipelined},
        {"two threads of one caller, each with large replies", LargeRepliesOfTwoThreads},
        {"an upload of 80 MB beside another caller's small echoes",
         [] {
             return Beside(
                 [] {
                     Outcome uploaded;
                     RawCall uploader(CRedirPort::RedirServiceID());
                     uploader.WriteAll(RawCall::RequestPacket(1, SharedApp::kTarget, Padded(64, 80000000)), AnswerMs());
                     ReadAnswers(uploader, 1, 64, uploaded);
                     return uploaded;
                 },
                 [](const std::function<bool()>& busy) {
                     return EchoWhile(SharedApp::kTarget, busy, std::chrono::milliseconds(20));
                 });
         }},
        {"a stalled upload beside another caller's small echoes",
         [] {
             RawCall uploader(CRedirPort::RedirServiceID());
             std::string start = FirstPart(1, SharedApp::kTarget, 100000000, 30000);
             for (int k = 0; k < 32; ++k)
                 start += NextPart(30000);
             uploader.WriteAll(start, AnswerMs());
             int echoes = 0;
             return EchoWhile(SharedApp::kTarget, [&] { return echoes++ < 50; }, std::chrono::milliseconds(20));
         }},
        // The late request holds neither the line nor the caller's other requests.
        {"a request to an application that answers after 10 s, beside echoes and keep-alives",
         [] {
             const int lateMs = plat::testing::ScaledMs(10000);
             const int promptMs = lateMs / 4;
             RawApp late(kLateTarget, 0, RawApp::Answers::Echo, lateMs);
             Outcome out;
             RawCall caller(CRedirPort::RedirServiceID());
             const Clock::time_point due = Clock::now() + std::chrono::milliseconds(lateMs);
             EXPECT_TRUE(late.Shared());
             caller.WriteAll(RawCall::RequestPacket(1, kLateTarget, std::string(64, 'l')), AnswerMs());
             for (WORD id = 2; Clock::now() + std::chrono::milliseconds(promptMs) < due; id += 2) {
                 caller.WriteAll(RawCall::RequestPacket(id, kEchoTarget, std::string(64, 'e')) +
                                     RawCall::KeepAlivePacket(WORD(id + 1)),
                                 AnswerMs());
                 ReadAnswersTo(caller, {{id, 64}, {WORD(id + 1), 0}}, promptMs, out);
                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
             }
             ReadAnswersTo(caller, {{1, 64}}, AnswerMs(), out);
             return out;
         }},
        // The small buffer holds the reply back at the server while the cancel
        // comes; the answers after it are the next requests', none a late part.
        {"a cancel during a large reply, then the same caller's requests",
         [] {
             Outcome out;
             RawCall caller(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
             caller.WriteAll(RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(kLargeReply)), AnswerMs());
             ++out.asked;
             if (!caller.Readable(AnswerMs())) {
                 ++out.missing;
                 return out;
             }
             caller.WriteAll(RawCall::CancelPacket(1) +
                                 RawCall::RequestPacket(2, SharedApp::kTarget, SharedApp::Asking(1000)) +
                                 RawCall::RequestPacket(3, kEchoTarget, std::string(2000, 'c')),
                             AnswerMs());
             const std::optional<RawCall::Packet> cancelled = caller.NextPacket(AnswerMs());
             if (!cancelled)
                 ++out.missing;
             else
                 CountCancelled(cancelled->id == 1 ? cancelled->result : kOk + 1, cancelled->data.size(), out);
             ReadAnswersTo(caller, {{2, 1000}, {3, 2000}}, AnswerMs(), out);
             return out;
         }},
        // The library's cancel, sent once the first parts came: the rest of
        // the reply is not taken for the next requests.
        {"a client's cancel during a large reply, then its next requests",
         [] {
             Outcome out;
             Client client;
             PartCame came;
             WndMsgTp progress{&came, 1};
             CommResTp res;
             DWORD result = kOk + 1;
             size_t got = 0;
             std::thread asking([&] { result = AskReply(client, kLargeReply, got, &progress, &res); });
             if (came.Within(AnswerMs()))
                 res.CancelJob();
             asking.join();
             ++out.asked;
             CountCancelled(result, got, out);
             for (size_t size : {size_t(1000), size_t(2000)}) {
                 ++out.asked;
                 (AskReply(client, size, got) == kOk && got == size ? out.answered : out.wrong) += 1;
             }
             return out;
         }},
        {"a 16-bit client polling beside large replies",
         [] {
             return Beside(LargeRepliesPipelined, [](const std::function<bool()>& busy) {
                 return PollWhile(busy, std::chrono::milliseconds(20));
             });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome out = row.run();
        EXPECT_GT(out.asked, 0);
        EXPECT_EQ(out.answered, out.asked);
        EXPECT_EQ(out.refused, 0);
        EXPECT_EQ(out.wrong, 0);
        EXPECT_EQ(out.missing, 0);
    }
}

// Large replies through the server cost a few times the CPU time that their
// bytes cost through a plain loopback echo measured beside them: the
// server's own work per byte (copies, fresh pages for each block) must not
// swamp the line's. CPU time, as a loaded machine stretches waits, not work.
TEST_F(HonestCallersTest, LargeRepliesCostAFewTimesAPlainEchoOfTheirBytes)
{
    if (plat::testing::SanitizerBuild())
        GTEST_SKIP() << "a sanitizer's allocator and checked copies take the place of the system's";
    // Here 1-3 times the echo; 12-17 times when each large block took fresh
    // pages from the system and gave them back when freed.
    constexpr double kFactor = 6;
    struct Timed {
        const char* name;
        std::function<Outcome()> run;
        size_t bytes;
    };
    const std::vector<Timed> rows = {
        {"large replies pipelined two at a time", LargeRepliesPipelined, 2 * kLargeRounds * kLargeReply},
        {"two threads of one caller, each with large replies", LargeRepliesOfTwoThreads,
         2 * kLargeAsksPerThread * kLargeReply},
    };
    for (const Timed& row : rows) {
        SCOPED_TRACE(row.name);
        const std::chrono::milliseconds echo = PlainEchoCpuOf(row.bytes);
        ASSERT_NE(echo, std::chrono::milliseconds::max()) << "the plain echo did not come back whole";
        const uint64_t start = plat::testing::ProcessCpuMs();
        const Outcome out = row.run();
        const uint64_t took = plat::testing::ProcessCpuMs() - start;
        EXPECT_EQ(out.answered, out.asked);
        EXPECT_LT(double(took), kFactor * double(echo.count()))
            << took << " ms of CPU against a plain echo's " << echo.count() << " ms";
    }
}

// Hostile callers: each holds the server only to what it really sent, and
// another caller's echoes to both applications are answered throughout.
TEST_F(HonestCallersTest, HostileCallersHoldOnlyWhatTheySentAndLeaveAnotherCallerServed)
{
    struct Hostile {
        const char* name;
        std::function<void(RawCall&)> act;
        bool beyondItsShare;  // some of its requests are refused
    };
    RawCall quiet(CRedirPort::RedirServiceID(), kSmallReceiveBuffer);
    ASSERT_TRUE(ShareAndReadNothing(quiet, -32));
    const std::vector<Hostile> rows = {
        {"a trickled announcement of 256 MiB",
         [](RawCall& call) {
             call.WriteAll(FirstPart(1, kEchoTarget, DWORD(CRPCPacket::kMaxPacketSize - CRPCPacket::kRequestHeadSize), 3000),
                           AnswerMs());
         },
         false},
        // Each request restarts a packet to the server itself, which no share bounds.
        {"first parts that restart unfinished packets, to an application that reads nothing",
         [](RawCall& call) {
             for (WORD id = 1; id <= 100; ++id)
                 call.WriteAll(FirstPart(id, CRedirConnection::kServerTarget, 2000000, 30000) +
                                   RawCall::RequestPacket(id, -32, std::string(1000000, 'r')),
                               AnswerMs());
         },
         true},
    };
    for (const Hostile& row : rows) {
        SCOPED_TRACE(row.name);
        RawCall hostile(CRedirPort::RedirServiceID());
        ASSERT_TRUE(hostile.Connected());
        row.act(hostile);
        int echoes = 0;
        for (int target : {kEchoTarget, SharedApp::kTarget}) {
            const Outcome out = EchoWhile(target, [&] { return echoes++ % 20 != 19; }, std::chrono::milliseconds(10));
            EXPECT_EQ(out.asked, 19);
            EXPECT_EQ(out.answered, 19);
            EXPECT_EQ(out.refused + out.wrong + out.missing, 0);
        }
        if (row.beyondItsShare) {
            std::optional<RawCall::Packet> answer;
            do
                answer = hostile.NextPacket(AnswerMs());
            while (answer && answer->result != kNoBufferSpace);
            EXPECT_TRUE(answer) << "nothing refused beyond the application's share";
        }
        // What is held is what came, whatever a packet announced.
        EXPECT_LT(redir::PeerShare::Total(), redir::PeerShare::kRequestBytes + redir::PeerShare::kCallerPart + (8 << 20));
    }
}
