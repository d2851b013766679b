/*
 * Checks which calls a port accepts in each state and in what order its thread serves several
 * connections. The state tests take a port through open, cancel, line break and close, comparing
 * the refusal codes on the way. The scheduling test queues jobs and auto modes on three
 * connections before opening the port, then compares the order in which the peer saw the requests.
 * Results set by the port's thread are read after an event, a polled word or a finished job says
 * they are ready.
 */
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace comm;
using namespace commtest;

TEST(PortThreadTest, StateRulesOfOpenAndClose)
{
    SocketPairPort port;
    EXPECT_EQ(port.Open(nullptr), kPortNotInitialized);
    EXPECT_EQ(port.Close(), kPortNotInitialized);
    ASSERT_EQ(port.Init(nullptr), kOk);
    EXPECT_EQ(port.Init(nullptr), kPortAlreadyInitialized);
    EXPECT_EQ(port.Close(), kPortNotOpen);
    EXPECT_EQ(port.Open(nullptr), kOk);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Open(nullptr), kPortNotClosed);
    EXPECT_EQ(port.Close(), kOk);
    // Set to the opposite of what is expected, so a Status call that returned kOk without filling
    // it would be noticed.
    PortState state = PortOpen;
    EXPECT_EQ(port.Status(state, nullptr, 0), kOk);
    EXPECT_EQ(state, PortClosed);
    EXPECT_EQ(port.Open(nullptr), kOk);  // and again
}

TEST(PortThreadTest, InitReadsTheFlagKeysAndRefusesABadConfiguration)
{
    SocketPairPort bad;
    EXPECT_EQ(bad.Init("1x=2"), kInvalidArgument);
    SocketPairPort port;
    ASSERT_EQ(port.Init("OutputCopiedToInput=1, ASCIIConversionNeeded=0"), kOk);
    // Exactly one flag: the key set to 1 turns its flag on and the key set to 0 adds nothing. The
    // blank after the comma does no harm.
    EXPECT_EQ(port.GetPropertyFlags(nullptr), kPropEchoRemoval);
}

TEST(PortThreadTest, PendingOpenRefusesASecondAndCanBeCancelled)
{
    SocketPairPort::Options options;
    // The open now stays pending until ConnectNow, which leaves time to try a second open, a
    // cancel and a close against it.
    options.opensInPhases = true;
    SocketPairPort port(options);
    ASSERT_EQ(port.Init(nullptr), kOk);

    // The first record has a caller word and no event: progress shows in the word.
    DWORD word = 0;
    CommResTp first(nullptr, &word);
    PortJob second;
    ASSERT_EQ(port.StartOpenJob(first, nullptr), kOk);
    EXPECT_EQ(word, 0xA0078u);  // connecting
    EXPECT_EQ(port.StartOpenJob(second.res, nullptr), kJobPending);
    // A refused open still ends its own record at once with the refusal code, so a caller waiting
    // on that record is not left hanging.
    EXPECT_TRUE(second.Ended(0));
    EXPECT_EQ(second.res.m_EndResult, kJobPending);
    EXPECT_EQ(first.m_EndResult, kStatusBusy);  // untouched

    EXPECT_EQ(first.CancelJob(), kOk);
    // The port's thread changes the word, hence the atomic reads. The loop allows 10 s, 2000
    // rounds of 5 ms, and m_EndResult is read after the word says the job is over.
    for (int i = 0; i < 2000 && std::atomic_ref<DWORD>(word).load() != kStatusNone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(std::atomic_ref<DWORD>(word).load(), kStatusNone);
    EXPECT_EQ(first.m_EndResult, kJobCancelled);
    PortState state = PortOpen;
    port.Status(state, nullptr, 0);
    EXPECT_EQ(state, PortClosed);

    // The cancelled open must have freed the slot, or this one would get kJobPending.
    PortJob third;
    ASSERT_EQ(port.StartOpenJob(third.res, nullptr), kOk);
    PortJob close;
    EXPECT_EQ(port.StartCloseJob(close.res), kJobPending);  // the slot is taken
    port.ConnectNow();
    EXPECT_EQ(third.Result(), kOk);
    EXPECT_TRUE(port.IsOpen());
}

TEST(PortThreadTest, LineBreakStateRefusesOpenAndClosesAtOnce)
{
    SocketPairPort::Options options;
    options.breakClosesLine = true;
    SocketPairPort port(options);
    ASSERT_EQ(port.Init(nullptr), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    CConnection* conn = TestConnection::Make(&port);
    AsyncJob job;
    // The limit of 20 s is far longer than the test needs, so the job ends through the break and
    // not through its own timeout.
    ASSERT_EQ(job.Start(conn, "q", 20000), kOk);
    Peer peer(port.PeerFd());
    ASSERT_EQ(peer.Read(1), "q");
    peer.Close();
    EXPECT_EQ(job.Result(), SocketPairPort::kLineClosedCode);

    PortState state = PortOpen;
    port.Status(state, nullptr, 0);
    EXPECT_EQ(state, ClosedByLineBreak);
    // The break's code is returned by each open until a close clears the state; after that the
    // port opens normally.
    EXPECT_EQ(port.Open(nullptr), SocketPairPort::kLineClosedCode);
    EXPECT_EQ(port.Close(), kOk);
    EXPECT_EQ(port.Open(nullptr), kOk);
}

TEST(PortThreadTest, LineBreakStateWithoutCodeRefusesOpenWithInternalError)
{
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    struct Breaker : SocketPairPort {
        using CPort::SetState;
    };
    static_cast<Breaker&>(static_cast<SocketPairPort&>(port)).SetState(ClosedByLineBreak);
    // The state was set by hand and no break happened, so there is no code to return and Open
    // answers kInternalError.
    EXPECT_EQ(port.Open(nullptr), kInternalError);
}

TEST(PortThreadTest, IdlePortWakesAtTheLoweredWait)
{
    LoweredWaits waits(30, 60000);
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    // Three rounds well before the default wait could bring them, however
    // slowly a loaded machine schedules the thread.
    for (int i = 0; i < 1000 && port.IdleRounds() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(port.IdleRounds(), 3);
}

TEST(PortThreadTest, ConnectionsTakeTurnsAutoModeRequestFirstHoldingAutoModeBlocks)
{
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    CConnection* a = TestConnection::Make(&port);
    CConnection* b = TestConnection::Make(&port);
    CConnection* c = TestConnection::Make(&port);

    std::mutex logLock;
    std::vector<std::string> handedOut;
    auto* automatic = new ListAutoMode(a, {"A-auto"}, [&](const std::string& r) {
        std::lock_guard guard(logLock);
        handedOut.push_back(r);
    });
    ASSERT_EQ(a->ActivateAutoMode(automatic, true), kOk);
    ASSERT_EQ(automatic->EnableTransfer(OptNone), kOk);
    // This auto mode has no requests to send, yet while enabled it holds back the queue of its
    // connection.
    auto* holding = new CAutoMode(c);
    ASSERT_EQ(c->ActivateAutoMode(holding, true), kOk);
    ASSERT_EQ(holding->EnableTransfer(OptNone), kOk);

    // Everything is queued before the port opens, so the order is the scheduler's.
    AsyncJob jobs[6];
    const char* names[6] = {"A1", "B1", "C1", "A2", "B2", "C2"};
    CConnection* owners[6] = {a, b, c, a, b, c};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(jobs[i].Start(owners[i], names[i], 5000), kOk);

    ASSERT_EQ(port.Open(nullptr), kOk);
    EchoPeer peer(port.PeerFd());
    // These are the jobs of A and B. C1 and C2, at 2 and 5, cannot end before the holding auto
    // mode is disabled.
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(jobs[i].Result(), kOk) << names[i];
    EXPECT_EQ(jobs[0].Reply(), "A1");
    EXPECT_FALSE(jobs[2].Ended(300));  // C's queue waits behind its holding auto mode

    EXPECT_EQ(holding->DisableTransfer(nullptr), kOk);
    EXPECT_EQ(jobs[2].Result(), kOk);
    EXPECT_EQ(jobs[5].Result(), kOk);

    // Read after the last job has ended, so the list is complete. Turn by turn: B1, C held,
    // A-auto, B2, C held, A1, B empty, A2, and after the release C1 and C2.
    const std::vector<std::string> order = peer.Requests();
    // Serving starts after the first connection; A's auto-mode request comes
    // before A's queue, and C's queue waits until its auto mode stops holding.
    const std::vector<std::string> expected = {"B1", "A-auto", "B2", "A1", "A2", "C1", "C2"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(automatic->Processed(), 1);
    // Running out of requests does not end the auto mode; it stays enabled.
    EXPECT_EQ(automatic->GetState(), CAutoMode::kEnabled);
}
