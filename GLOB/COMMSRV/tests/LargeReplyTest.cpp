// Large replies of a shared application to callers of the server's TCP port
// that read them through a small receive window, or read them slowly or not
// at all, against the server's core in this process.
#include "CommSrvTestSupport.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirTiming.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/ResidentMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace srvtest;

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSmallWindow = 8192;
constexpr int kBurstWindow = 4096;
// What a burst reader takes at once: the buffer the kernel gives its window
// (twice what was asked). A reader's kernel tells the server of room only
// once a good part of its buffer is free: a burst that takes less is seen
// only with the next one.
constexpr size_t kBurstBytes = 2 * size_t(kBurstWindow);

// How many times longer a sanitizer build's server takes for a step, and
// so how much longer its pauses on a loaded machine are.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kBuildSlowness = 3;
#else
constexpr int kBuildSlowness = 1;
#endif
// The stall bound the tests give the server: longer than the pauses of a
// correct server on a loaded machine, so that a reader that takes its bytes
// is never cut.
constexpr DWORD kStallMs = 2000 * kBuildSlowness;
// The bound for whatever the server does once a stall is over.
constexpr int kAfterStallMs = 20000 * kBuildSlowness;

}  // namespace

class LargeReplyTest : public InProcessServerTest {};

// The reader takes what comes as fast as it can: the server writes
// whenever the reader's window opens, up to the reply's last byte.
TEST_F(LargeReplyTest, AReaderWithASmallWindowGetsALargeReplyWhole)
{
    constexpr size_t kReplySize = 8000000;
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    RawCall reader(CRedirPort::RedirServiceID(), kSmallWindow);
    ASSERT_TRUE(reader.Connected());
    const std::string request = RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(kReplySize));
    ASSERT_EQ(reader.WriteSome(request), request.size());
    EXPECT_EQ(reader.ReadReply(20000), kReplySize);
}

// Readers judged by what they take of their replies, the stall bound
// lowered: one that takes its reply slowly but steadily through a small
// window, and one that takes a few KiB at long intervals (a kernel wakes a
// writer only once a good part of its send buffer drained, which neither
// brings about), are served to their end however long they read; one that
// takes nothing of a reply beyond its soft share is closed once it took
// nothing for the bound, and one whose small reply the buffers hold stays.
TEST_F(LargeReplyTest, ReadersAreServedWhileTheyTakeBytesAndClosedOnceTheyTakeNone)
{
    struct Reader {
        const char* what;
        size_t replySize;
        int window;
        ReadPace pace;  // none: it never reads
        bool reads;
        bool stays;
    };
    const Reader kReaders[] = {
        {"a slow reader", 16 << 20, kSmallWindow, {16384, int(2 * kStallMs)}, true, true},
        {"a burst reader", 256 << 10, kBurstWindow,
         {kBurstBytes * 1000 / (kStallMs * 6 / 10), int(2 * kStallMs), int(kStallMs * 6 / 10)}, true, true},
        {"a non-reader of a reply beyond the buffers", 16 << 20, kSmallWindow, {}, false, false},
        {"a non-reader of a reply the kernel's buffers hold", 24 << 10, kSmallWindow, {}, false, true},
    };
    LoweredWait stall(redir::RedirWaits().replyStallMs, kStallMs);
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    const size_t callsBefore = server.EntryCount();
    std::vector<std::unique_ptr<RawCall>> calls;
    for (const Reader& r : kReaders) {
        calls.push_back(std::make_unique<RawCall>(CRedirPort::RedirServiceID(), r.window));
        ASSERT_TRUE(calls.back()->Connected()) << r.what;
    }
    ASSERT_TRUE(Eventually([&] { return server.EntryCount() == callsBefore + std::size(kReaders); }));
    std::vector<std::future<uint64_t>> replies;
    size_t staying = 0;
    for (size_t k = 0; k < std::size(kReaders); ++k) {
        const Reader& r = kReaders[k];
        const std::string request = RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(r.replySize));
        ASSERT_EQ(calls[k]->WriteSome(request), request.size()) << r.what;
        staying += r.stays ? 1 : 0;
        if (r.reads) {
            replies.push_back(std::async(std::launch::async, [&call = *calls[k], pace = r.pace] {
                return call.ReadReply(pace.forMs + kAfterStallMs, pace);
            }));
        }
    }

    // Looked at from the server's side: a reader that looked would take what
    // the kernel still holds for it.
    EXPECT_TRUE(Eventually([&] { return server.EntryCount() == callsBefore + staying; },
                           int(kStallMs) + kAfterStallMs))
        << "a reader that takes nothing of a large reply stays";
    for (size_t k = 0, reply = 0; k < std::size(kReaders); ++k) {
        const Reader& r = kReaders[k];
        if (r.reads) {
            EXPECT_EQ(replies[reply++].get(), r.replySize) << r.what;
        }
        if (r.stays) {
            EXPECT_FALSE(r.reads ? calls[k]->ClosedByServer(0) : calls[k]->ResetByServer(0)) << r.what << " was closed";
        }
    }
}

// A caller asks many large replies of a shared application and reads none:
// the server holds one of them for it and refuses the others as they begin
// to come (the application is asked to stop them), so its memory stays
// bounded, and another caller of the application is answered throughout:
// its wait is no longer than the application takes to begin the greedy
// caller's replies, less than one large reply each (measured first, for a
// slow build).
TEST_F(LargeReplyTest, ACallerThatAsksManyLargeRepliesAndReadsNoneHoldsLittleAndDelaysNoOther)
{
    constexpr size_t kReplySize = 8000000;
    constexpr WORD kRequests = 64;
    constexpr uint64_t kResidentBound = 300 << 20;
    constexpr auto kAnswerBound = std::chrono::milliseconds(1000);
    constexpr auto kWatched = std::chrono::seconds(10);
    constexpr auto kEchoEvery = std::chrono::milliseconds(10);
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    Client other;
    ASSERT_NE(other.conn, nullptr);
    const auto timedAsk = [&](size_t size, Clock::duration& took) {
        std::string asking = SharedApp::Asking(size);
        CommResTp res;
        const Clock::time_point start = Clock::now();
        const DWORD result = other.conn->DoSWDevJob(asking.data(), DWORD(asking.size()), res, 60000, nullptr,
                                                    SharedApp::kTarget, 0, -1);
        took = Clock::now() - start;
        return result == comm::kOk && res.m_Reply.GetSize() == size;
    };
    Clock::duration oneLargeReply{};
    ASSERT_TRUE(timedAsk(kReplySize, oneLargeReply));
    const Clock::duration bound = std::max<Clock::duration>(kAnswerBound, kRequests * oneLargeReply);
    RawCall greedy(CRedirPort::RedirServiceID(), kSmallWindow);
    ASSERT_TRUE(greedy.Connected());
    const std::string requests = RawCall::RequestPackets(kRequests, SharedApp::kTarget, SharedApp::Asking(kReplySize));
    ASSERT_EQ(greedy.WriteSome(requests), requests.size());

    uint64_t peak = 0;
    Clock::duration slowest{};
    int answered = 0;
    for (const Clock::time_point end = Clock::now() + kWatched; Clock::now() < end; ++answered) {
        Clock::duration took{};
        EXPECT_TRUE(timedAsk(64, took)) << "echo " << answered;
        slowest = std::max(slowest, took);
        peak = std::max(peak, plat::testing::HeldBytes());
        std::this_thread::sleep_for(kEchoEvery);  // the pace of the other caller
    }
    const auto ms = [](Clock::duration d) { return int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
    EXPECT_LT(peak, kResidentBound) << "bytes held at most";
    EXPECT_LT(slowest, bound) << "the other caller's slowest of " << answered << " answers, where one large reply took "
                              << ms(oneLargeReply) << " ms";
    RecordProperty("PeakHeldMiB", int(peak >> 20));
    RecordProperty("SlowestAnswerMs", ms(slowest));
    RecordProperty("OneLargeReplyMs", ms(oneLargeReply));
}
