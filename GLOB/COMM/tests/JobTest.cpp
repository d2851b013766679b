/*
 * Runs single jobs through a connection and a port over a socket pair, with the test or an echo
 * peer answering at the other end. The fixture opens a port with default options, and a test that
 * needs others calls Open again before it makes its connection. Most jobs are started
 * asynchronously, so that the test can act as the peer, cancel or measure time before it asks for
 * the result. A scripted protocol decides what becomes of each reply: complete, wait for more, or
 * send again. Two tests differ: one drives a job's state without a port, and one moves the clock
 * close to its wrap.
 */
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/Job.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

using namespace comm;
using namespace commtest;

namespace {

class JobOverPortTest : public ::testing::Test {
protected:
    // Replaces the port of an earlier call, so connections and peers have to be made after it;
    // those made before would refer to the old port.
    void Open(SocketPairPort::Options options = {})
    {
        port = std::make_unique<SocketPairPort>(options);
        ASSERT_EQ(port->Init(nullptr), kOk);
        ASSERT_EQ(port->Open(nullptr), kOk);
    }
    void SetUp() override { Open(); }
    Peer PeerEnd() { return Peer(port->PeerFd()); }

    std::unique_ptr<SocketPairPort> port;
};

}  // namespace

TEST_F(JobOverPortTest, DoJobReturnsThePeersBytesAsTheReply)
{
    CConnection* conn = TestConnection::Make(port.get());
    CommResTp res;
    // DoJob returns only when the job has ended, so it runs on another thread while this one plays
    // the peer.
    auto job = std::async(std::launch::async, [&] {
        char request[] = "hello";
        return conn->DoJob(request, 5, nullptr, res, 5000, nullptr, -1, -1);
    });
    Peer peer = PeerEnd();
    EXPECT_EQ(peer.Read(5), "hello");
    peer.Write("world!");
    EXPECT_EQ(job.get(), kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize()), "world!");
    EXPECT_EQ(res.m_pEvent, nullptr);  // the event made for the call is gone again
}

TEST_F(JobOverPortTest, SilentPeerEndsTheJobAfterTimeoutIdleGapsAndRetries)
{
    struct Case {
        WORD retries;
    };
    const DWORD timeout = 150;
    const DWORD idle = port->MaxIdleTime();
    for (Case c : {Case{0}, Case{2}}) {
        auto* protocol = new ScriptedProtocol(c.retries);
        CConnection* conn = TestConnection::Make(port.get(), protocol);
        AsyncJob job;
        const DWORD start = Millis();
        ASSERT_EQ(job.Start(conn, "ping", timeout), kOk);
        EXPECT_EQ(job.Result(), kReplyTimeout);
        // Each try lasts the timeout and two idle gaps. With 2 retries that is three tries, so at
        // least 450 ms and six idle times.
        EXPECT_GE(Millis() - start, (c.retries + 1u) * (timeout + 2 * idle)) << c.retries;
        // The kept telegram went out once per try.
        std::string expected;
        for (int i = 0; i <= c.retries; ++i)
            expected += "ping";
        // Asks for more bytes than expected, so that a surplus telegram would show up too. Nobody
        // read during the job, so the tries are still in the socket: 2 retries give ping three
        // times.
        EXPECT_EQ(PeerEnd().Read(100, 300), expected) << c.retries;
        conn->Destroy();
    }
}

TEST_F(JobOverPortTest, RetriesThatCountAndThatDoNot)
{
    struct Case {
        const char* what;
        WORD retries;
        bool counts;
        DWORD expected;
        int telegrams;
    };
    // With one retry that counts, the first answer leads to a second telegram and the second
    // answer ends the job with the order's code. Retries that do not count use up the three
    // scripted orders: one telegram and three repeats make 4, and the last answer completes the
    // job.
    const Case cases[] = {
        {"counting retries run out", 1, true, kInvalidTelegram, 2},
        {"retries that do not count", 1, false, kOk, 4},
    };
    EchoPeer echo(port->PeerFd());
    for (const Case& c : cases) {
        auto* protocol = new ScriptedProtocol(c.retries);
        const TgOrder retry = TgOrder::Retry(kInvalidTelegram, 1000, c.counts, 0);
        protocol->Script({retry, retry, retry});
        CConnection* conn = TestConnection::Make(port.get(), protocol);
        AsyncJob job;
        ASSERT_EQ(job.Start(conn, "q", 5000), kOk);
        EXPECT_EQ(job.Result(), c.expected) << c.what;
        EXPECT_EQ(echo.Requests().size(), size_t(c.telegrams)) << c.what;
        echo.Clear();
        conn->Destroy();
    }
}

TEST_F(JobOverPortTest, BusyAnswerWaitsBeforeSendingAgain)
{
    EchoPeer echo(port->PeerFd());
    auto* protocol = new ScriptedProtocol(2);
    // The last argument is the pause in ms before the telegram goes out again; the lower bound on
    // the elapsed time below relies on it.
    protocol->Script({TgOrder::Retry(kDeviceBusy, 1000, true, 300)});
    CConnection* conn = TestConnection::Make(port.get(), protocol);
    AsyncJob job;
    const DWORD start = Millis();
    ASSERT_EQ(job.Start(conn, "q", 5000), kOk);
    EXPECT_EQ(job.Result(), kOk);
    EXPECT_GE(Millis() - start, 300u);
    EXPECT_EQ(echo.Requests().size(), 2u);
}

TEST_F(JobOverPortTest, ReplyInChunksIsCheckedAfterAtMostTenReads)
{
    SocketPairPort::Options options;
    options.maxIdleMs = 3000;  // the gaps between chunks never end the reply
    Open(options);
    auto* protocol = new ScriptedProtocol(0, false);
    protocol->Script({TgOrder::Drop(0, 0)});  // first check: wait for more
    CConnection* conn = TestConnection::Make(port.get(), protocol);
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, "q", 10000), kOk);
    Peer peer = PeerEnd();
    ASSERT_EQ(peer.Read(1), "q");
    // Fifteen chunks are more than the ten reads of one pass, so the reply cannot be complete at
    // the first check.
    for (int i = 0; i < 15; ++i) {
        peer.Write("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // gaps well below the idle time
    }
    EXPECT_EQ(job.Result(), kOk);
    // The first pass stopped after ten reads (nine asked to read on); reads
    // that found several chunks at once only make it fewer.
    EXPECT_LE(protocol->KicksBeforeFirstCheck(), 9);
    EXPECT_GE(protocol->Checked().size(), 2u);
    // Drop(0, 0) discards nothing, so the chunks from before the first check are still part of the
    // reply.
    EXPECT_EQ(job.Reply(), std::string(15, 'x'));
}

TEST_F(JobOverPortTest, IdleGapAfterAChunkEndsTheReplyLongBeforeItsTimeout)
{
    auto* protocol = new ScriptedProtocol(0, false);
    protocol->SetDefault(TgOrder::Drop(0, 0));  // never complete
    CConnection* conn = TestConnection::Make(port.get(), protocol);
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, "q", 20000), kOk);
    Peer peer = PeerEnd();
    ASSERT_EQ(peer.Read(1), "q");
    const DWORD start = Millis();
    for (int i = 0; i < 3; ++i) {
        peer.Write("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(job.Result(), kReplyTimeout);
    // Half the job's timeout of 20 s: only the idle gap can have ended the job this early.
    EXPECT_LT(Millis() - start, 10000u);
}

TEST_F(JobOverPortTest, EmptyWritesEndTheJobAtTheTenth)
{
    struct Case {
        int emptyWrites;
        DWORD expected;
    };
    EchoPeer echo(port->PeerFd());
    CConnection* conn = TestConnection::Make(port.get());
    for (Case c : {Case{9, kOk}, Case{10, kWriteFailed}}) {
        // Makes the given number of writes take no bytes. After nine the job still gets through;
        // the tenth ends it.
        port->TakeNothing(c.emptyWrites);
        AsyncJob job;
        ASSERT_EQ(job.Start(conn, "abc", 5000), kOk);
        EXPECT_EQ(job.Result(), c.expected) << c.emptyWrites;
    }
}

TEST_F(JobOverPortTest, PeerThatTakesNoBytesEndsTheSendAtItsDeadline)
{
    // The second value is the send deadline, 300 ms. It lies well below the job's own 5000 ms, so
    // the write ends the job and not the reply timeout.
    LoweredWaits waits(5000, 300);
    SocketPairPort::Options options;
    // Small socket buffers make the 1 MiB request stall, since nobody reads at the other end.
    options.bufferBytes = 4096;
    Open(options);
    CConnection* conn = TestConnection::Make(port.get());
    AsyncJob job;
    const DWORD start = Millis();
    ASSERT_EQ(job.Start(conn, std::string(1 << 20, 'a'), 5000), kOk);
    EXPECT_EQ(job.Result(), kWriteFailed);
    EXPECT_GE(Millis() - start, 300u);
    EXPECT_TRUE(port->WriteQueue().Empty());  // the unsent bytes were dropped
}

TEST_F(JobOverPortTest, LargeRequestGoesOutWholeThroughTheQueue)
{
    SocketPairPort::Options options;
    options.bufferBytes = 4096;
    Open(options);
    CConnection* conn = TestConnection::Make(port.get());
    // Far more than the 4096-byte buffers hold, so the rest has to wait in the queue until the
    // peer reads.
    const std::string request(300000, 'r');
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, request, 5000), kOk);
    Peer peer = PeerEnd();
    EXPECT_EQ(peer.Read(request.size(), 10000), request);
    peer.Write("ok");
    EXPECT_EQ(job.Result(), kOk);
    EXPECT_EQ(job.Reply(), "ok");
}

TEST_F(JobOverPortTest, BrokenLineEndsTheJobWithItsCode)
{
    CConnection* conn = TestConnection::Make(port.get());
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, "q", 20000), kOk);
    Peer peer = PeerEnd();
    // The request has to arrive before the line is closed, so that the break meets a job waiting
    // for its reply and not one still sending.
    ASSERT_EQ(peer.Read(1), "q");
    peer.Close();
    EXPECT_EQ(job.Result(), SocketPairPort::kLineClosedCode);
}

TEST_F(JobOverPortTest, CancelWhileQueuedAndWhileRunning)
{
    CConnection* conn = TestConnection::Make(port.get());
    AsyncJob running, queued;
    ASSERT_EQ(running.Start(conn, "1", 20000), kOk);
    ASSERT_EQ(queued.Start(conn, "2", 20000), kOk);
    ASSERT_EQ(PeerEnd().Read(1), "1");  // the first runs, the second waits
    // The status word already reads busy while the job is queued; it goes back to none at the
    // job's end.
    EXPECT_EQ(queued.word, kStatusBusy);

    EXPECT_EQ(queued.res.CancelJob(), kOk);
    EXPECT_TRUE(queued.Ended(0));  // the connection removed it at once
    EXPECT_EQ(queued.res.m_EndResult, kJobCancelled);
    EXPECT_EQ(conn->NrOfJobsWaiting(), 0u);

    EXPECT_EQ(running.res.CancelJob(), kOk);
    EXPECT_EQ(running.Result(), kJobCancelled);
    EXPECT_EQ(running.word, kStatusNone);
    EXPECT_EQ(running.res.CancelJob(), kCannotCancel);  // finished: touches nothing
}

TEST_F(JobOverPortTest, TimeOutCountsFromTheStartQueueTimeIncluded)
{
    CConnection* conn = TestConnection::Make(port.get());
    const DWORD timeout = 600;
    // How long one job lasts when nobody answers: its timeout and two idle gaps.
    const DWORD bound = timeout + 2 * port->MaxIdleTime();
    AsyncJob first, queued;
    const DWORD start = Millis();
    ASSERT_EQ(first.Start(conn, "1", timeout), kOk);  // nobody answers either
    ASSERT_EQ(queued.Start(conn, "2", timeout), kOk);
    EXPECT_EQ(queued.Result(), kReplyTimeout);
    // Its wait behind the first counts: it ends soon after the first, not a whole bound later.
    EXPECT_LT(Millis() - start, 2 * bound - 200);
    // Jobs of a connection run in order, so the first must already have ended and needs no wait.
    EXPECT_EQ(first.Result(0), kReplyTimeout);
}

TEST(JobStateTest, TerminateKeepsTheFirstResultAndCancelRefusesAJobNotRunning)
{
    // Makes the result and the state of the base class readable from the test.
    struct ProbeJob : CJob {
        ProbeJob() : CJob(false) {}
        DWORD Result() const { return m_Result; }
        int StateNow() { return GetState(); }
    } job;
    EXPECT_EQ(job.CancelIt(), kCannotCancel);  // queued, not yet run
    job.TerminateJob(0x10012);
    // The second code must not replace the first, which tells why the job ended.
    job.TerminateJob(0x10013);
    EXPECT_EQ(job.Result(), 0x10012u);
    EXPECT_EQ(job.StateNow(), CJob::Finishing);
    EXPECT_EQ(job.CancelIt(), kCannotCancel);
}

namespace {
// Real time at which the moved clock starts. That clock begins at 0xFFFFFF00, 256 ms before a
// 32-bit tick count returns to 0.
DWORD g_clockStart = 0;
// The platform's clock moved to just before its wrap.
DWORD ClockNearWrap() { return 0xFFFFFF00u + (Millis() - g_clockStart); }
}  // namespace

TEST_F(JobOverPortTest, DeadlinesHoldAcrossTheTickWrap)
{
    // Set before the clock is installed, because the clock counts from it.
    g_clockStart = Millis();
    comm::SetTickSource(ClockNearWrap);
    CConnection* conn = TestConnection::Make(port.get());
    AsyncJob job;
    const DWORD start = Millis();
    // The wrap comes after about 256 ms, so a deadline of 300 ms falls at a tick value of about
    // 44. Comparing plain tick values would take it for long past.
    ASSERT_EQ(job.Start(conn, "w", 300), kOk);  // its deadline ends after the wrap
    const DWORD result = job.Result();
    const DWORD elapsed = Millis() - start;
    // The real clock is put back before the checks, so that later tests do not run on the moved
    // one.
    comm::SetTickSource(nullptr);
    EXPECT_EQ(result, kReplyTimeout);
    EXPECT_GE(elapsed, 300u + 2 * port->MaxIdleTime());
    // A loose upper bound, scaled for slow runs, that catches a deadline which is missed after the
    // wrap.
    EXPECT_LT(elapsed, DWORD(plat::testing::ScaledMs(10000)));
}
