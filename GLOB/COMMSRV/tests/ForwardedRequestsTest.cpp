// Requests of callers that the server forwards to a shared application,
// against the server's core in this process: a caller with many of them
// waiting is refused beyond its bound, not closed as silent, and not kept
// once the application went.
#include "CommSrvTestSupport.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "COMMSRV/server/SilentCalls.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <set>
#include <thread>

using namespace comm;
using namespace srvtest;

namespace {

// More requests than the server holds of one caller: the rest are refused.
constexpr int kForwardedUnanswered = int(CRedirConnection::kHeldPacketLimit);
constexpr int kManyRequests = kForwardedUnanswered + 44;

}  // namespace

class ForwardedRequestsTest : public InProcessServerTest {};

// Once the application's program ended, the requests forwarded to it end
// with 0x10018, and the rest find its line broken or no application, or
// were refused beyond the caller's bound; the client's keep-alive behind
// them is answered at once.
TEST_F(ForwardedRequestsTest, RequestsToAnApplicationThatEndsEndAndTheClientIsServedAgain)
{
    SharedApp app(SharedApp::Answers::None);
    ASSERT_TRUE(app.Shared());
    // The records outlive the client, whose end would end what still waits.
    std::deque<DWORD> words(kManyRequests, kStatusNone);
    std::deque<CommResTp> records;
    Client client;
    ASSERT_NE(client.conn, nullptr);
    std::string data = SharedApp::Asking(1);
    for (DWORD& word : words) {
        CommResTp& res = records.emplace_back(nullptr, &word);
        ASSERT_EQ(client.conn->StartSWDevJob(data.data(), DWORD(data.size()), res, 60000, nullptr,
                                             SharedApp::kTarget, 0, -1),
                  kOk);
    }
    ASSERT_TRUE(Eventually([&] { return app.Taken() == kForwardedUnanswered; }));

    app.Leave();
    DWORD result = 0;
    EXPECT_LT(TimedKeepAlive(client, result), std::chrono::seconds(5));
    EXPECT_EQ(result, kOk);
    const auto ended = [](DWORD& word) { return std::atomic_ref<DWORD>(word).load() == kStatusNone; };
    ASSERT_TRUE(Eventually([&] { return std::all_of(words.begin(), words.end(), ended); }, 5000));
    int cancelled = 0;
    for (const CommResTp& res : records) {
        const DWORD end = res.m_EndResult;
        EXPECT_TRUE(end == kJobCancelled || end == kLineBroken || end == kRedirAppNotShared ||
                    end == kNoBufferSpace)
            << std::hex << end;
        cancelled += end == kJobCancelled ? 1 : 0;
    }
    EXPECT_GE(cancelled, app.Taken());
}

// A caller goes on sending requests beyond its bound while the application
// its held requests wait for ends: refusals pile up to the caller's share,
// and still each held request gets its end, 0x10018.
TEST_F(ForwardedRequestsTest, RequestsHeldForACallerWhoseRefusalsPileUpStillEndWhenTheApplicationEnds)
{
    constexpr size_t kFloodBytes = 1 << 20;
    SharedApp app(SharedApp::Answers::None);
    ASSERT_TRUE(app.Shared());
    RawCall caller(CRedirPort::RedirServiceID());
    ASSERT_TRUE(caller.Connected());
    ASSERT_TRUE(caller.WriteAll(RawCall::RequestPackets(kForwardedUnanswered, SharedApp::kTarget, "1"), 10000));
    ASSERT_TRUE(Eventually([&] { return app.Taken() == kForwardedUnanswered; }));
    // Refused beyond the bound, many to each pass of the server over the line.
    const std::string refused = RawCall::RequestPacket(kForwardedUnanswered + 1, SharedApp::kTarget, "1");
    std::atomic<size_t> flooded{0};
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop)
            if (caller.Writable(10))
                flooded += caller.WriteRepeated(refused);
    });
    const bool underWay = Eventually([&] { return flooded >= kFloodBytes; });

    app.Leave();
    // The refusals come on: the ends are looked for among them for a while.
    std::set<WORD> ended;
    const auto end = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::seconds(5));
    while (underWay && int(ended.size()) < kForwardedUnanswered && std::chrono::steady_clock::now() < end) {
        const std::optional<RawCall::Packet> reply = caller.NextPacket(plat::testing::ScaledMs(1000));
        if (!reply)
            break;
        if (reply->id <= kForwardedUnanswered) {
            EXPECT_EQ(reply->result, kJobCancelled) << reply->id;
            ended.insert(reply->id);
        }
    }
    stop = true;
    flood.join();
    ASSERT_TRUE(underWay);
    EXPECT_EQ(int(ended.size()), kForwardedUnanswered) << "held requests that ended";
}

// A caller sends more requests than the server holds for it: the rest are
// answered 0xB0015 at once and the caller, read on, is not closed as silent.
TEST_F(ForwardedRequestsTest, ACallerBeyondItsBoundIsRefusedNotClosed)
{
    constexpr DWORD kInsidePacketMs = 1000;
    LoweredWait insidePacket(commsrv::CallSilenceWaits().insidePacketMs, kInsidePacketMs);
    SharedApp app(SharedApp::Answers::None);
    ASSERT_TRUE(app.Shared());
    RawCall caller(CRedirPort::RedirServiceID());
    ASSERT_TRUE(caller.Connected());
    const std::string requests = RawCall::RequestPackets(kManyRequests, SharedApp::kTarget, std::string(1001, '1'));
    ASSERT_TRUE(caller.WriteAll(requests, 10000));
    ASSERT_TRUE(Eventually([&] { return app.Taken() == kForwardedUnanswered; }));
    for (int k = kForwardedUnanswered; k < kManyRequests; ++k) {
        const std::optional<RawCall::Packet> reply = caller.NextPacket(5000);
        ASSERT_TRUE(reply && reply->type == kRPCReply) << "refusal " << k;
        EXPECT_EQ(reply->result, kNoBufferSpace);
    }
    // The server answers its own commands at once: they hold nothing.
    constexpr WORD kKeepAliveId = kManyRequests + 1;
    ASSERT_TRUE(caller.WriteAll(RawCall::KeepAlivePacket(kKeepAliveId), 5000));
    const std::optional<RawCall::Packet> alive = caller.NextPacket(5000);
    ASSERT_TRUE(alive && alive->id == kKeepAliveId);
    EXPECT_EQ(alive->result, kOk) << "a keep-alive beyond the bound of held requests";
    EXPECT_FALSE(caller.ClosedByServer(3 * kInsidePacketMs)) << "closed while it waited for its replies";
}
