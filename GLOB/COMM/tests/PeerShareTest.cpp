#include "COMM/redirector/PeerShare.h"

#include "COMM/core/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using redir::PeerShare;

namespace {

std::atomic<DWORD> g_now{1000};
DWORD FakeNow() { return g_now; }

std::shared_ptr<PeerShare> ShareOfAPeer()
{
    return std::make_shared<PeerShare>();
}

}  // namespace

// An application's share bounds the callers that already hold there, each
// keeping its own part; a caller that holds nothing there gets through.
TEST(PeerShareTest, EachCallerHasItsPartAndOneHoldingNothingGetsThrough)
{
    const auto app = ShareOfAPeer();
    const auto large = ShareOfAPeer();
    const auto small = ShareOfAPeer();
    const auto upload = app->BeginRequest(large);
    ASSERT_TRUE(upload->Grow(PeerShare::kRequestBytes + 1)) << "a caller holding nothing is refused";
    const auto first = app->BeginRequest(small);
    EXPECT_TRUE(first->Grow(1000)) << "refused for another caller's bytes";
    const auto second = app->BeginRequest(small);
    EXPECT_TRUE(second->Grow(PeerShare::kCallerPart - 1000)) << "refused inside its own part";
    EXPECT_FALSE(second->Grow(1)) << "beyond its part and the application's share";
    EXPECT_FALSE(app->BeginRequest(large)->Grow(1)) << "the caller over its part got more";
    EXPECT_EQ(app->HeldBytes(), PeerShare::kRequestBytes + 1 + PeerShare::kCallerPart);
    EXPECT_EQ(large->CausedBytes(), PeerShare::kRequestBytes + 1);
}

// Past the total, the peer that causes most gives way, never the one asking.
TEST(PeerShareTest, PastTheTotalThePeerHoldingMostGivesWay)
{
    const auto app = ShareOfAPeer();
    const auto greedy = ShareOfAPeer();
    const auto modest = ShareOfAPeer();
    const auto modestRequest = app->BeginRequest(modest);
    ASSERT_TRUE(modestRequest->Grow(1000));
    const auto greedyRequest = app->BeginRequest(greedy);
    ASSERT_TRUE(greedyRequest->Grow(PeerShare::kTotalBytes - PeerShare::Total()));
    EXPECT_TRUE(modestRequest->Grow(1000)) << "the one asking was refused";
    EXPECT_TRUE(greedy->TakeEvicted());
    EXPECT_FALSE(modest->TakeEvicted());
    EXPECT_FALSE(greedyRequest->Grow(1)) << "the peer holding most got more past the total";
}

// Past the total, a caller that only holds (its line idle, its bytes more
// than a little) gives way before one whose bytes move, even one holding
// more; one that holds little is never taken for it.
TEST(PeerShareTest, PastTheTotalACallerThatOnlyHoldsGivesWayFirst)
{
    comm::SetTickSource(FakeNow);
    const auto app = ShareOfAPeer();
    const auto idleLittle = ShareOfAPeer();
    const auto idle = ShareOfAPeer();
    const auto moving = ShareOfAPeer();
    const auto asker = ShareOfAPeer();
    const auto little = app->BeginRequest(idleLittle);
    ASSERT_TRUE(little->Grow(PeerShare::kIdleHolding - 1));
    const auto held = app->BeginRequest(idle);
    ASSERT_TRUE(held->Grow(2 * PeerShare::kIdleHolding));
    g_now += PeerShare::kIdleMs;
    const auto upload = app->BeginRequest(moving);
    ASSERT_TRUE(upload->Grow(PeerShare::kTotalBytes - PeerShare::Total()));
    moving->NoteMoved();
    EXPECT_TRUE(app->BeginRequest(asker)->Grow(1000));
    EXPECT_TRUE(idle->TakeEvicted()) << "the caller that only holds stayed";
    EXPECT_FALSE(moving->TakeEvicted()) << "the caller whose bytes move gave way";
    EXPECT_FALSE(idleLittle->TakeEvicted());
    // Once it moves again, the one holding most gives way.
    idle->NoteMoved();
    EXPECT_TRUE(app->BeginRequest(asker)->Grow(1000));
    EXPECT_TRUE(moving->TakeEvicted());
    EXPECT_FALSE(idleLittle->TakeEvicted()) << "a caller holding little was taken for an idle one";
    comm::SetTickSource(nullptr);
}

// A reply fits the caller's hard share, or comes while it holds nothing;
// an answer is held whatever, and marks the peer over its hard share.
TEST(PeerShareTest, RepliesFitTheHardShareAndAnswersAreAlwaysHeld)
{
    const auto caller = ShareOfAPeer();
    const auto first = caller->BeginReply();
    ASSERT_TRUE(first->Grow(PeerShare::kHardBytes + 1)) << "a caller holding nothing is refused its reply";
    EXPECT_FALSE(caller->OverHard()) << "a reply it took while holding nothing counts against it";
    EXPECT_FALSE(caller->BeginReply()->Grow(1)) << "a second reply beyond the hard share";
    std::unique_ptr<redir::ShareCharge> answers[2];
    answers[0] = caller->ChargeAnswer(PeerShare::kHardBytes, true);
    EXPECT_FALSE(caller->OverHard());
    answers[1] = caller->ChargeAnswer(1, false);
    EXPECT_TRUE(caller->OverHard());
    EXPECT_EQ(caller->HeldOwed(), 1u);
    for (auto& answer : answers)
        answer.reset();
    EXPECT_FALSE(caller->OverHard());
    EXPECT_EQ(caller->HeldOwed(), 0u);
}

// Replies that come and go while the caller holds nothing never make it
// look over its hard share to the transfer that looks at the same time.
TEST(PeerShareTest, RepliesComingAndGoingNeverLookOverTheHardShare)
{
    const auto caller = ShareOfAPeer();
    std::atomic<bool> stop{false};
    std::thread replies([&] {
        while (!stop) {
            auto reply = caller->BeginReply();
            reply->Grow(1000);
        }
    });
    bool seenOver = false;
    for (int k = 0; k < 2000000 && !seenOver; ++k)
        seenOver = caller->OverHard();
    stop = true;
    replies.join();
    EXPECT_FALSE(seenOver);
}
