/*
 * Drives connections, auto modes and a port through their states and checks what the calls return
 * and leave behind. Many cases leave the port closed, so jobs stay queued and the wake event or
 * the job record can be looked at directly; where a job must run, the port is opened and an
 * echoing peer answers. Fakes stand in for the redirector and the shared device table and record
 * what reaches them. Queued jobs write into records held by the test, so they are cancelled or
 * finished before those records go.
 */
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/seams/RedirLink.h"
#include "COMM/seams/SharedDeviceTable.h"
#include "WVS/sync/StackCS.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace comm;
using namespace commtest;

namespace {

// A redirector connection as far as the core sees it.
class FakeRedir : public CConnection, public CRedirLink {
public:
    bool started = true;
    // The start value -2 is neither an address nor the -1 that asks for the default, so it shows
    // that no job was forwarded.
    int devAddr = -2, portAddr = -2, protocolId = -2;
    JobHndlTp cancelled;
    std::vector<CConnection*> unregistered;

    // Notes the three addressing values and accepts the job without touching res, so a forwarded
    // job's record is not ended by this fake.
    DWORD StartPTDevJob(void*, DWORD, const char*, CommResTp&, DWORD, WndMsgTp*, int remoteProtocolId,
                        int deviceAddress, int portAddress) override
    {
        protocolId = remoteProtocolId;
        devAddr = deviceAddress;
        portAddr = portAddress;
        return kOk;
    }
    DWORD CancelRPC(JobHndlTp h) override
    {
        cancelled = h;
        return kOk;
    }
    bool DataTransferStarted() override { return started; }
    DWORD RegisterSharedDevice(CConnection*, int) override { return kOk; }
    void UnregisterSharedDevice(CConnection* conn) override { unregistered.push_back(conn); }
    DWORD SendNotification(WORD, DWORD, uint64_t) override { return kOk; }
};

// A redirector that, as the real one, takes its own lock in the calls a
// connection makes, and calls the connections it serves under that lock.
class LockingRedir : public FakeRedir {
public:
    DWORD StartPTDevJob(void* data, DWORD len, const char* file, CommResTp& res, DWORD timeout, WndMsgTp* progress,
                        int remoteProtocolId, int deviceAddress, int portAddress) override
    {
        CStackCS lock(m_ConnCS);
        return FakeRedir::StartPTDevJob(data, len, file, res, timeout, progress, remoteProtocolId, deviceAddress,
                                        portAddress);
    }
    DWORD CancelRPC(JobHndlTp h) override
    {
        CStackCS lock(m_ConnCS);
        return FakeRedir::CancelRPC(h);
    }
    // Calls into the served connection while m_ConnCS is held. A connection that held its own lock
    // during StartPTDevJob or CancelRPC would take the two locks in the opposite order, and both
    // threads could block for good.
    DWORD JobsWaitingOf(CConnection* served)
    {
        CStackCS lock(m_ConnCS);
        return served->NrOfJobsWaiting();
    }
};

class RecordingTable : public CSharedDeviceTable {
public:
    struct Entry {
        int protocolId, key;
        CConnection* conn;
    };
    std::vector<Entry> added;
    // These pointers are kept for comparison only, since a removed connection may already be
    // deleted when the test looks.
    std::vector<CConnection*> removed;
    DWORD Add(int protocolId, int key, CConnection* conn) override
    {
        added.push_back({protocolId, key, conn});
        return kOk;
    }
    void RemoveConn(CConnection* conn) override { removed.push_back(conn); }
};

}  // namespace

TEST(ConnectionTest, StartWithoutPortEndsTheRecord)
{
    auto* conn = new TestConnection;
    AsyncJob job;
    // A refused start reports its code twice, as the return value and in the record, and the
    // record is ended at once so that a waiter does not hang.
    EXPECT_EQ(job.Start(conn, "q", 100), kWrongState);
    EXPECT_TRUE(job.Ended(0));
    EXPECT_EQ(job.res.m_EndResult, kWrongState);
    // The cast picks the CPort overload; a bare nullptr would also fit the CConnection one.
    EXPECT_EQ(conn->Init(static_cast<CPort*>(nullptr), DWORD(15), 1, 0), kWrongState);
    conn->Destroy();
}

TEST(ConnectionTest, UnknownProtocolIdMakesNoConnection)
{
    SocketPairPort port;
    auto* conn = new TestConnection;
    EXPECT_EQ(conn->Init(&port, DWORD(2), 1, 0), kUnknownProtocol);
    conn->Destroy();
}

TEST(ConnectionTest, PortIsWokenOnlyWhenTheQueueGoesFromEmptyToOne)
{
    // Declared ahead of the port, so the records are destroyed after it.
    AsyncJob jobs[3];
    SocketPairPort port;  // no thread: the event stays as the connection left it
    CConnection* conn = TestConnection::Make(&port);
    CEvent* event = port.GetPortEvent();
    event->Wait(0);  // the wake of AddConn
    // Only the first job finds the queue empty and signals the event. Each Wait(0) uses that
    // signal up, so the timeouts for jobs two and three prove that no second wake was sent.
    const DWORD expected[3] = {WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(jobs[i].Start(conn, "q", 100), kOk);
        EXPECT_EQ(jobs[i].word, kStatusBusy);
        EXPECT_EQ(jobs[i].res.m_EndResult, kStatusBusy);
        EXPECT_EQ(event->Wait(0), expected[i]) << i;
    }
    EXPECT_EQ(conn->NrOfJobsWaiting(), 3u);
    EXPECT_FALSE(conn->ConnIdle());
    conn->CancelAllJobs();
    for (AsyncJob& job : jobs)
        EXPECT_EQ(job.Result(0), kJobCancelled);
}

TEST(ConnectionTest, DefaultDeviceAddressIsTakenWhenTheJobRuns)
{
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    auto* protocol = new ScriptedProtocol;
    auto* conn = new TestConnection;
    ASSERT_EQ(conn->Init(&port, protocol, 5, 0), kOk);
    port.AddConn(conn);
    AsyncJob byDefault, explicitly;
    // An address of -1 is resolved only when the job runs, so this one goes out with 9, the
    // default at that time, and not with 5.
    ASSERT_EQ(byDefault.Start(conn, "a", 5000, -1), kOk);
    ASSERT_EQ(conn->Init(&port, protocol, 9, 0), kOk);  // the default changes while it waits
    ASSERT_EQ(port.Open(nullptr), kOk);
    EchoPeer echo(port.PeerFd());
    EXPECT_EQ(byDefault.Result(), kOk);
    EXPECT_EQ(protocol->LastDeviceAddress(), 9);
    ASSERT_EQ(explicitly.Start(conn, "b", 5000, 3), kOk);
    EXPECT_EQ(explicitly.Result(), kOk);
    EXPECT_EQ(protocol->LastDeviceAddress(), 3);
}

// Lock order: a connection never holds its lock while it calls another one;
// under ThreadSanitizer an inversion with the redirector's lock is reported.
TEST(ConnectionTest, CallsIntoTheRedirectorHoldNoLockOfTheCaller)
{
    auto* redir = new LockingRedir;
    auto* conn = new TestConnection;
    ASSERT_EQ(conn->Init(redir, DWORD(97), 1, 0), kOk);
    std::thread caller([&] {
        for (int i = 0; i < 200; ++i) {
            AsyncJob job;
            EXPECT_EQ(job.Start(conn, "q", 100), kOk);
            EXPECT_EQ(conn->CancelJob(JobHndlTp(conn->ObjectId(), JobHndlTp::kRedirected)), kOk);
        }
    });
    // Redirected jobs are handed on and never enter the connection's own queue, so the count stays
    // 0 during the run.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(redir->JobsWaitingOf(conn), 0u);
    caller.join();
    conn->Destroy();
    redir->Destroy();
}

TEST(ConnectionTest, RedirectedConnectionChecksAndForwards)
{
    auto* redir = new FakeRedir;
    struct InitCase {
        CConnection* redir;
        DWORD protocolId;
        int devAddr;
        DWORD expected;
    };
    // Protocol id and device address are refused at 0 and at 0x10000, while 0xFFFF still passes as
    // an address.
    const InitCase inits[] = {
        {nullptr, 97, 1, kInvalidArgument},  {redir, 0, 1, kInvalidArgument},
        {redir, 0x10000, 1, kInvalidArgument}, {redir, 97, 0, kInvalidArgument},
        {redir, 97, 0x10000, kInvalidArgument}, {redir, 97, 0xFFFF, kOk},
    };
    for (const InitCase& c : inits) {
        auto* conn = new TestConnection;
        EXPECT_EQ(conn->Init(c.redir, c.protocolId, c.devAddr, 4), c.expected) << c.protocolId << " " << c.devAddr;
        conn->Destroy();
    }
    redir->started = false;
    auto* notStarted = new TestConnection;
    EXPECT_EQ(notStarted->Init(redir, DWORD(97), 1, 4), kWrongState);
    notStarted->Destroy();
    redir->started = true;

    auto* conn = new TestConnection;
    ASSERT_EQ(conn->Init(redir, DWORD(97), 7, 4), kOk);
    struct StartCase {
        int devAddr;
        DWORD expected;
        int forwardedDev;
    };
    // 0xFFFF is an explicit address and passes unchanged, -1 is replaced by the 7 given to Init,
    // and 0x10000 is refused before the redirector is called, which leaves the -2 in place.
    for (StartCase c : {StartCase{0xFFFF, kOk, 0xFFFF}, StartCase{-1, kOk, 7}, StartCase{0x10000, kInvalidArgument, -2}}) {
        redir->devAddr = -2;
        AsyncJob job;
        EXPECT_EQ(job.Start(conn, "q", 100, c.devAddr), c.expected) << c.devAddr;
        EXPECT_EQ(redir->devAddr, c.forwardedDev) << c.devAddr;
        if (c.expected != kOk) {
            EXPECT_EQ(job.Result(0), c.expected);
        }
    }
    EXPECT_EQ(redir->protocolId, 97);
    EXPECT_EQ(redir->portAddr, 4);
    int id = 0;
    conn->GetInfo(id);
    EXPECT_EQ(id, 97);

    // The connection rewrites the handle before passing it on: the type becomes kRemoteCall and
    // the object becomes the redirector's id, while the sequence is kept so that the same job is
    // still meant.
    const JobHndlTp h(conn->ObjectId(), JobHndlTp::kRedirected);
    EXPECT_EQ(conn->CancelJob(h), kOk);
    EXPECT_EQ(redir->cancelled.type, JobHndlTp::kRemoteCall);
    EXPECT_EQ(redir->cancelled.object, redir->ObjectId());
    EXPECT_EQ(redir->cancelled.sequence, h.sequence);
    EXPECT_EQ(conn->CancelJob(JobHndlTp(conn->ObjectId() + 1, JobHndlTp::kConnection)), kInvalidArgument);
    CommResTp rpc;
    rpc.SetJobHndl(JobHndlTp(redir->ObjectId(), JobHndlTp::kRemoteCall));
    redir->cancelled.Clear();
    EXPECT_EQ(rpc.CancelJob(), kOk);  // a remote call goes to its redirector connection
    EXPECT_EQ(redir->cancelled, rpc.JobHndl());

    // The connection still refers to the redirector here. It must notice that the object is gone
    // and return an error, not call through the old pointer.
    redir->Destroy();
    AsyncJob gone;
    EXPECT_EQ(gone.Start(conn, "q", 100), kInvalidArgument);  // the redirector is no longer valid
    EXPECT_EQ(conn->CancelJob(h), kCannotCancel);
    conn->Destroy();
}

TEST(ConnectionTest, SharedDeviceIsPublishedAndRemovedWithTheConnection)
{
    RecordingTable table;
    // The table pointer is static and so outlives this test; it is set back to null below because
    // the table is a local.
    CConnection::SetSharedDeviceTable(&table);
    SocketPairPort port;
    auto* redir = new FakeRedir;
    CConnection* conn = TestConnection::Make(&port);
    EXPECT_EQ(conn->ShareDevice(33, redir, true), kOk);
    ASSERT_EQ(table.added.size(), 1u);
    EXPECT_EQ(table.added[0].protocolId, 15);
    EXPECT_EQ(table.added[0].key, 33);
    // Destroy reports to both the table and the redirector, so these two have to outlive the
    // connection.
    conn->Destroy();
    EXPECT_EQ(table.removed.back(), conn);
    ASSERT_EQ(redir->unregistered.size(), 1u);
    EXPECT_EQ(redir->unregistered[0], conn);
    redir->Destroy();
    CConnection::SetSharedDeviceTable(nullptr);
}

TEST(ConnectionTest, LockAndAutoModeAttachRules)
{
    SocketPairPort port;
    CConnection* conn = TestConnection::Make(&port);
    auto* am = new CAutoMode(conn);

    EXPECT_EQ(conn->ActivateAutoMode(nullptr, false), kInvalidArgument);
    ASSERT_EQ(conn->Lock(), kOk);
    EXPECT_EQ(conn->Lock(), kConnectionLocked);
    EXPECT_FALSE(conn->ConnIdle());
    EXPECT_EQ(conn->ActivateAutoMode(am, false), kConnectionLocked);
    conn->Unlock();
    EXPECT_TRUE(conn->ConnIdle());
    {
        AsyncJob queued;
        ASSERT_EQ(queued.Start(conn, "q", 100), kOk);
        EXPECT_EQ(conn->ActivateAutoMode(am, false), kJobsQueued);
        // The record lives only in this block, so the job has to leave the queue before the block
        // ends.
        conn->CancelAllJobs();
    }
    ASSERT_EQ(conn->ActivateAutoMode(am, false), kOk);
    EXPECT_EQ(conn->ActivateAutoMode(am, false), kWrongState);
    // Attached is not the same as busy: the connection counts as idle until the transfer is
    // enabled.
    EXPECT_TRUE(conn->ConnIdle());  // stopped auto mode
    ASSERT_EQ(am->EnableTransfer(OptNone), kOk);
    EXPECT_FALSE(conn->ConnIdle());

    EXPECT_EQ(conn->DeactivateAutoMode(false), kWrongState);  // it runs: stays attached
    CAutoMode* attached = nullptr;
    conn->GetAutoModeObject(attached);
    EXPECT_EQ(attached, am);
    ASSERT_EQ(am->DisableTransfer(nullptr), kOk);
    EXPECT_EQ(conn->DeactivateAutoMode(false), kOk);  // detached, not deleted
    conn->GetAutoModeObject(attached);
    EXPECT_EQ(attached, nullptr);
    EXPECT_EQ(am->EnableTransfer(OptNone), kOk);  // still alive
    EXPECT_EQ(am->DisableTransfer(nullptr), kOk);
    EXPECT_EQ(am->Destroy(), kOk);
    conn->Destroy();
}

TEST(ConnectionTest, RunningOptimisedAutoModeRefusesJobs)
{
    SocketPairPort port;
    CConnection* conn = TestConnection::Make(&port);
    auto* am = new ListAutoMode(conn, {}, [](const std::string&) {});
    // With true the connection takes over the auto mode, so the test has no Destroy call for it.
    ASSERT_EQ(conn->ActivateAutoMode(am, true), kOk);
    ASSERT_EQ(am->EnableTransfer(OptProfibusDP), kOk);
    AsyncJob job;
    // Under OptProfibusDP a job is refused outright; an auto mode enabled with OptNone lets jobs
    // queue and holds them back.
    EXPECT_EQ(job.Start(conn, "q", 100), kAutoModeRunning);
    EXPECT_EQ(job.Result(0), kAutoModeRunning);
    EXPECT_EQ(am->DisableTransfer(nullptr), kOk);
    EXPECT_EQ(conn->DeactivateAutoMode(true), kOk);
    conn->Destroy();
}

TEST(AutoModeTest, TransferStatesAndStops)
{
    SocketPairPort port;
    CConnection* conn = TestConnection::Make(&port);
    auto* am = new ListAutoMode(conn, {}, [](const std::string&) {});
    ASSERT_EQ(conn->ActivateAutoMode(am, true), kOk);

    EXPECT_EQ(am->DisableTransfer(nullptr), kWrongState);
    ASSERT_EQ(am->EnableTransfer(OptNone), kOk);
    EXPECT_EQ(am->EnableTransfer(OptProfibusDP), kWrongState);
    EXPECT_EQ(am->GetOptimizationMethod(), DWORD(OptNone));

    CEvent done(false, true);
    EXPECT_EQ(am->DisableTransfer(&done), kOk);  // not run yet: stopped at once
    EXPECT_EQ(done.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(am->GetState(), CAutoMode::kStopped);

    // Clears the signal of the first stop, so that the wait below tests the second one alone.
    done.ResetEvent();
    ASSERT_EQ(am->EnableTransfer(OptNone), kOk);
    // No runner exists in this test; the state is set by hand. From here on DisableTransfer can
    // only ask for the stop: it returns kStatusBusy, sets the flag and leaves the event
    // unsignalled.
    am->SetState(1);  // its runner has begun
    EXPECT_EQ(am->DisableTransfer(&done), kStatusBusy);
    EXPECT_EQ(done.Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(am->GetFlags(), CAutoMode::kFlagStopRequested);
    EXPECT_EQ(am->Destroy(), kWrongState);  // running: stays attached
    CAutoMode* attached = nullptr;
    conn->GetAutoModeObject(attached);
    EXPECT_EQ(attached, am);

    am->SetState(CAutoMode::kStopped);  // the runner completes the stop
    am->ResetFlags(CAutoMode::kFlagStopRequested);
    done.SetEvent();
    EXPECT_EQ(conn->DeactivateAutoMode(true), kOk);
    conn->GetAutoModeObject(attached);
    EXPECT_EQ(attached, nullptr);
    conn->Destroy();
}

TEST(EchoRemovalTest, DropsTheSentBytesFromWhatComesBack)
{
    struct Case {
        const char* received;
        const char* delivered;
        size_t copyLeft;
    };
    // The copy of the sent ABC is compared byte by byte. AB uses up two bytes and keeps C, so the
    // next C is swallowed; AX drops A, then X differs from B, the rest of the copy is given up and
    // the next C is delivered.
    const Case cases[] = {
        {"ABCxy", "xy", 0},
        {"AB", "", 1},
        {"AX", "X", 0},
        {"xyz", "xyz", 0},
    };
    for (const Case& c : cases) {
        SocketPairPort port;
        ASSERT_EQ(port.Init("OutputCopiedToInput=1"), kOk);
        DWORD sent = 3;
        char out[] = "ABC";
        port.SendPostProc(out, sent, 0);
        std::string buf = c.received;
        DWORD len = DWORD(buf.size());
        // The third argument comes back as the result, and len shrinks to the bytes that remain.
        EXPECT_EQ(port.RcvPostProc(buf.data(), len, 7), 7u);
        EXPECT_EQ(buf.substr(0, len), c.delivered) << c.received;
        // What is left of the copy shows in the next receive.
        std::string next = "C";
        DWORD nextLen = 1;
        port.RcvPostProc(next.data(), nextLen, 0);
        EXPECT_EQ(nextLen, c.copyLeft ? 0u : 1u) << c.received;
    }
}

TEST(ConnectionTest, SecondInitIsRefusedAndKeepsTheFirstProtocol)
{
    SocketPairPort port;
    auto* first = new ScriptedProtocol;
    CConnection* conn = TestConnection::Make(&port, first);
    // The refused protocols are freed by Init (the leak check sees them).
    EXPECT_EQ(conn->Init(&port, new ScriptedProtocol, 2, 0), kUnknownPortClass);
    EXPECT_EQ(conn->Init(&port, DWORD(15), 2, 0), kUnknownPortClass);
    FakeRedir redir;
    EXPECT_EQ(conn->Init(&redir, DWORD(15), 2, 0), kUnknownPortClass);
    CProtocol* kept = nullptr;
    conn->GetInfo(kept);
    EXPECT_EQ(kept, first);
    int deviceAddress = 0, portAddress = 0;
    conn->GetInfo(deviceAddress, portAddress);
    // Still the address from Make; the refused calls passed 2.
    EXPECT_EQ(deviceAddress, 1);
    conn->Destroy();
}

TEST(AutoModeTest, OutlivesAConnectionThatDidNotOwnIt)
{
    SocketPairPort port;
    CConnection* conn = TestConnection::Make(&port);
    auto* am = new CAutoMode(conn);
    ASSERT_EQ(conn->ActivateAutoMode(am, false), kOk);
    // The auto mode is still attached at this point. It has to let go of the connection, since its
    // later calls must work without one.
    conn->Destroy();
    // The address sanitizer build sees any use of the gone connection.
    EXPECT_EQ(am->EnableTransfer(OptNone), kOk);
    EXPECT_EQ(am->DisableTransfer(nullptr), kOk);
    EXPECT_EQ(am->Destroy(), kOk);
}

TEST(AutoModeTest, StopBeforeItRanReleasesTheQueuedJobsAtOnce)
{
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    CConnection* conn = TestConnection::Make(&port);
    auto* holding = new CAutoMode(conn);
    ASSERT_EQ(conn->ActivateAutoMode(holding, true), kOk);
    // Enabled before the port opens, so the job finds the auto mode in its way from the start.
    ASSERT_EQ(holding->EnableTransfer(OptNone), kOk);
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, "J", 20000), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    EchoPeer peer(port.PeerFd());
    EXPECT_FALSE(job.Ended(300));  // held back by the enabled auto mode

    // Far below the port's 5000 ms idle wake: the stop itself wakes the port.
    const DWORD stopped = Millis();
    ASSERT_EQ(holding->DisableTransfer(nullptr), kOk);
    ASSERT_TRUE(job.Ended(2500));
    EXPECT_LT(Millis() - stopped, 2500u);
    EXPECT_EQ(job.res.m_EndResult, kOk);
    EXPECT_EQ(job.Reply(), "J");
    conn->Destroy();
}
