// Destroying and cancelling from callers' threads while the port thread
// serves; these run under ThreadSanitizer and AddressSanitizer as well.
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace comm;
using namespace commtest;

TEST(FaultTest, DeletingAConnectionDuringItsRunningJobWaitsForTheJob)
{
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    CConnection* conn = TestConnection::Make(&port, new ScriptedProtocol(3));
    AsyncJob running, queued;
    // The timeouts of 30 s lie far above the 10 s allowed below, so Destroy passes only if it ends
    // the jobs and does not sit out their timeouts.
    ASSERT_EQ(running.Start(conn, "run", 30000), kOk);
    ASSERT_EQ(queued.Start(conn, "wait", 30000), kOk);
    // Once these bytes arrive the first job is on the line and the second is still queued behind
    // it.
    ASSERT_EQ(Peer(port.PeerFd()).Read(3), "run");

    const DWORD start = Millis();
    EXPECT_EQ(conn->Destroy(), kOk);  // frees protocol and queue only after the job ended
    EXPECT_LT(Millis() - start, 10000u);
    // A wait of 0 checks that the job had already ended when Destroy returned.
    EXPECT_TRUE(running.Ended(0));
    EXPECT_EQ(running.res.m_EndResult, kJobCancelled);
    EXPECT_EQ(queued.Result(0), kJobCancelled);
    EXPECT_EQ(port.GetConnection(), nullptr);

    // The port serves on.
    CConnection* next = TestConnection::Make(&port);
    EchoPeer echo(port.PeerFd());
    AsyncJob after;
    ASSERT_EQ(after.Start(next, "again", 5000), kOk);
    EXPECT_EQ(after.Result(), kOk);
}

TEST(FaultTest, DestroyingThePortEndsWhatItRuns)
{
    // Declared outside the port's scope, so that the jobs outlive the port and their results can
    // be read after it is gone.
    AsyncJob running, queued;
    {
        SocketPairPort port;
        ASSERT_EQ(port.Init(nullptr), kOk);
        ASSERT_EQ(port.Open(nullptr), kOk);
        CConnection* conn = TestConnection::Make(&port);
        ASSERT_EQ(running.Start(conn, "run", 30000), kOk);
        ASSERT_EQ(queued.Start(conn, "wait", 30000), kOk);
        ASSERT_EQ(Peer(port.PeerFd()).Read(3), "run");
    }
    // Cancelled, or ended by the terminating port, whichever the thread saw first.
    for (AsyncJob* job : {&running, &queued}) {
        const DWORD r = job->Result(0);
        EXPECT_TRUE(r == kJobCancelled || r == kPortDestroyed) << r;
    }
}

TEST(FaultTest, PortThreadStoppingLateIsWaitedFor)
{
    // The last value is the stop wait, 50 ms; the port thread below takes 400 ms to end and so
    // overruns it.
    LoweredWaits waits(5000, 60000, 50);
    struct SlowStop : SocketPairPort {
        std::atomic<bool> ended{false};
        void Do_DestroyPort() override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            ended = true;
        }
    };
    auto port = std::make_unique<SlowStop>();
    ASSERT_EQ(port->Init(nullptr), kOk);
    // Called directly and not left to the destructor, because the flag has to be read while the
    // port object still exists.
    port->Destroy();  // longer than the stop wait: logged, and waited for
    EXPECT_TRUE(port->ended);
}

TEST(FaultTest, CallersCreateCancelAndDestroyWhileThePortServes)
{
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    EchoPeer echo(port.PeerFd());
    std::atomic<uint64_t> lastHandle{0};
    std::atomic<bool> stop{false};

    // Cancels whatever handle another thread published last, even when its
    // connection is gone by then.
    std::thread canceller([&] {
        while (!stop) {
            CommResTp probe;
            probe.SetJobHndl(JobHndlTp(lastHandle.load()));
            const DWORD r = probe.CancelJob();
            // The handle may be zero, of a finished job, or of a job that is queued or running, so
            // several answers are right; the point is that the call copes with each.
            EXPECT_TRUE(r == kOk || r == kCannotCancel || r == kNotRunningJob || r == kInvalidArgument) << r;
            std::this_thread::yield();
        }
    });

    auto worker = [&](int id) {
        for (int round = 0; round < 25; ++round) {
            CConnection* conn = TestConnection::Make(&port);
            auto* am = new ListAutoMode(conn, {"auto"}, [](const std::string&) {});
            // An auto mode that was not activated is still the worker's to destroy. Once activated
            // it is switched off and removed through the connection further down.
            if (round % 2 == 0 && conn->ActivateAutoMode(am, true) == kOk) {
                am->EnableTransfer(OptNone);
            } else {
                am->Destroy();
                am = nullptr;
            }
            std::array<AsyncJob, 3> jobs;
            for (size_t i = 0; i < jobs.size(); ++i) {
                if (jobs[i].Start(conn, "job" + std::to_string(id), 2000) == kOk)
                    lastHandle = jobs[i].res.JobHndl().Value();
            }
            jobs[1].res.CancelJob();
            if (am) {
                am->DisableTransfer(nullptr);
                conn->DeactivateAutoMode(true);
            }
            // In every third round the first job may end before the connection is destroyed; in
            // the others Destroy is likely to meet it queued or running.
            if (round % 3 == 0)
                jobs[0].Ended(20000);
            conn->Destroy();  // also while one of its jobs runs
            // The jobs live on this round's stack, so each must have ended before the array goes
            // out of scope.
            for (AsyncJob& job : jobs) {
                EXPECT_TRUE(job.Ended(20000));
                const DWORD r = job.res.m_EndResult;
                EXPECT_TRUE(r == kOk || r == kJobCancelled || r == kReplyTimeout) << r;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int id = 0; id < 4; ++id)
        workers.emplace_back(worker, id);
    // The workers are joined before stop is set, so the canceller runs against them for their
    // whole life.
    for (std::thread& t : workers)
        t.join();
    stop = true;
    canceller.join();
    // The workers destroyed each connection they made, so the port must hold none.
    EXPECT_EQ(port.GetConnection(), nullptr);
}
