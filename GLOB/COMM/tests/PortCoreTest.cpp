/*
 * Drives one port over a socket pair and checks its sends, cancelling, closing, progress reports
 * and line-closed notice. The fixture hands its tests a port that is already initialised and open,
 * while a Peer or EchoPeer on PeerFd plays the far end. Large sends stay pending until that peer
 * reads, which gives the tests a queue to wait on or cancel. Progress and notices come back
 * through two recorders, a message sink and a redirector link, whose contents are compared once
 * the job or the line has ended.
 */
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/seams/RedirLink.h"
#include "WVS/sync/StackCS.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace comm;
using namespace commtest;

namespace {

class OpenPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SocketPairPort::Options options;
        // A small buffer keeps sends of some 200000 bytes from completing while the peer is not
        // reading; the pending results below rest on this.
        options.bufferBytes = 4096;
        port = std::make_unique<SocketPairPort>(options);
        // A fatal failure here or at the open makes gtest skip the test body, so the tests can use
        // the port without checking it.
        ASSERT_EQ(port->Init(nullptr), kOk);
        ASSERT_EQ(port->Open(nullptr), kOk);
    }
    std::unique_ptr<SocketPairPort> port;
};

// Records what a redirector connection is told.
class NotifiedRedir : public CConnection, public CRedirLink {
public:
    struct Note {
        WORD kind;
        DWORD value;
        uint64_t value64;
    };
    std::vector<Note> Notes()
    {
        // Notes arrive while the test polls, so it gets a copy made under the lock rather than a
        // reference into a growing vector.
        std::lock_guard guard(m_lock);
        return m_notes;
    }

    DWORD StartPTDevJob(void*, DWORD, const char*, CommResTp&, DWORD, WndMsgTp*, int, int, int) override
    {
        return kOk;
    }
    DWORD CancelRPC(JobHndlTp) override { return kOk; }
    bool DataTransferStarted() override { return true; }
    DWORD RegisterSharedDevice(CConnection*, int) override { return kOk; }
    void UnregisterSharedDevice(CConnection*) override {}
    DWORD SendNotification(WORD kind, DWORD value, uint64_t value64) override
    {
        std::lock_guard guard(m_lock);
        m_notes.push_back({kind, value, value64});
        return kOk;
    }

private:
    std::mutex m_lock;
    std::vector<Note> m_notes;
};

class RecordingSink : public MessageSink {
public:
    struct Post {
        DWORD message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // This list has no lock; the test reads it after the job's event is set, when both posts must
    // already be in.
    std::vector<Post> posts;
    void Post(DWORD message, uintptr_t wParam, intptr_t lParam) override { posts.push_back({message, wParam, lParam}); }
};

}  // namespace

TEST_F(OpenPortTest, OverlappedSendsCompleteInQueueOrder)
{
    // With nobody reading, the 200000 bytes cannot leave, and the 1000 bytes behind them have to
    // wait although they would fit by themselves.
    const std::string first(200000, 'a'), second(1000, 'b');
    COverlapped ov1(port.get()), ov2(port.get());
    DWORD sent = 0;
    EXPECT_EQ(ov1.Send(const_cast<char*>(first.data()), DWORD(first.size()), sent, 0), kIoPending);
    EXPECT_EQ(ov2.Send(const_cast<char*>(second.data()), DWORD(second.size()), sent, 0), kIoPending);
    // Starts at 1 so that the 0 below shows GetResult wrote the count even while the send is
    // pending.
    DWORD bytes = 1;
    EXPECT_EQ(ov2.GetResult(bytes, 0), kIoPending);
    EXPECT_EQ(bytes, 0u);

    std::string received;
    // The reader has to run before the waiting GetResult, which blocks this thread; without it
    // neither send could finish.
    std::thread reader([&] { received = Peer(port->PeerFd()).Read(first.size() + second.size(), 20000); });
    EXPECT_EQ(ov2.GetResult(bytes, 1), kOk);  // waiting drains the queue
    EXPECT_EQ(bytes, second.size());
    // Asked without waiting: ov1 was queued first, so the end of ov2 implies its own.
    EXPECT_EQ(ov1.GetResult(bytes, 0), kOk);
    EXPECT_EQ(bytes, first.size());
    reader.join();
    EXPECT_EQ(received, first + second);
    EXPECT_EQ(ov1.GetResult(bytes, 0), kOk);  // stored
}

TEST_F(OpenPortTest, SendWithoutRecordWaitsForItsOwnBytes)
{
    const std::string data(200000, 's');
    std::string received;
    // Send without a record returns after its last byte is written, so the reading has to happen
    // on another thread that is already started.
    std::thread reader([&] { received = Peer(port->PeerFd()).Read(data.size(), 20000); });
    DWORD sent = 0;
    EXPECT_EQ(port->Send(const_cast<char*>(data.data()), DWORD(data.size()), sent, nullptr, 0), kOk);
    EXPECT_EQ(sent, data.size());
    reader.join();
    EXPECT_EQ(received, data);
}

TEST_F(OpenPortTest, CancelIoAbortsTheQueuedSends)
{
    const std::string data(300000, 'c');
    COverlapped ov(port.get());
    DWORD sent = 0;
    ASSERT_EQ(ov.Send(const_cast<char*>(data.data()), DWORD(data.size()), sent, 0), kIoPending);
    EXPECT_EQ(port->CancelIO(), 1);
    // A wait of 0 shows that the event is set by the time CancelIO returns, so a caller waiting on
    // the record is woken.
    EXPECT_EQ(ov.Event().Wait(0), WAIT_OBJECT_0);
    DWORD bytes = 1;
    EXPECT_EQ(ov.GetResult(bytes, 0), kIoAborted);
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(port->WriteQueue().Empty());
}

TEST_F(OpenPortTest, BlockingWriteGivesUpAfterItsTime)
{
    const int fd = port->ConvertToHndl();
    EXPECT_EQ(port->WriteFileBlocking(fd, "abc", 3, 1000), kOk);
    EXPECT_EQ(Peer(port->PeerFd()).Read(3), "abc");
    // The peer read three bytes and reads no more, so this megabyte gets stuck and the 200 ms
    // limit has to end the write.
    const std::string big(1 << 20, 'd');
    const DWORD start = Millis();
    EXPECT_EQ(port->WriteFileBlocking(fd, big.data(), DWORD(big.size()), 200), kWriteFailed);
    EXPECT_GE(Millis() - start, 200u);
    EXPECT_EQ(port->WriteFileBlocking(-1, "x", 1, 10), kWriteFailed);
}

TEST_F(OpenPortTest, CancelOfHandlesThePortDoesNotRun)
{
    EXPECT_EQ(port->CancelJob(JobHndlTp(port->ObjectId(), JobHndlTp::kConnection)), kNotRunningJob);
    PortJob close;
    {
        // The lock is released before Result below: the close needs it to go on, so waiting for
        // the close while holding it would not end.
        CStackCS hold(port->PortLock());  // the close stays pending meanwhile
        ASSERT_EQ(port->StartCloseJob(close.res), kOk);
        EXPECT_EQ(port->CancelJob(close.res.JobHndl()), kCannotCancel);
    }
    EXPECT_EQ(close.Result(), kOk);
}

TEST_F(OpenPortTest, AutoModeThatCannotBeDestroyedRefusesTheClose)
{
    CConnection* conn = TestConnection::Make(port.get());
    auto* am = new ListAutoMode(conn, {}, [](const std::string&) {});
    ASSERT_EQ(conn->ActivateAutoMode(am, true), kOk);
    ASSERT_EQ(am->EnableTransfer(OptNone), kOk);
    // A refused close leaves the port open: the second one returns kOk, where a closed port would
    // answer kPortNotOpen.
    EXPECT_EQ(port->Close(), kAutoModeRunning);
    EXPECT_EQ(am->DisableTransfer(nullptr), kOk);
    EXPECT_EQ(port->Close(), kOk);
}

TEST_F(OpenPortTest, ProgressIsPostedAfterTheRequestAndAtTheEnd)
{
    CConnection* conn = TestConnection::Make(port.get());
    RecordingSink sink;
    WndMsgTp target{&sink, 0x401};
    CEvent event(false, true);
    CommResTp res(&event);
    std::string request = "p";
    ASSERT_EQ(conn->StartJob(request.data(), 1, nullptr, res, 5000, &target, -1, -1), kOk);
    // The peer answers after it has read the request, so the first post belongs to the request and
    // the second to the finished job.
    Peer peer(port->PeerFd());
    ASSERT_EQ(peer.Read(1), "p");
    peer.Write("r");
    ASSERT_EQ(event.Wait(5000), WAIT_OBJECT_0);
    ASSERT_EQ(sink.posts.size(), 2u);
    EXPECT_EQ(sink.posts[0].message, 0x401u);
    EXPECT_EQ(sink.posts[0].wParam, 0u);
    // The port thread numbers the job when it takes it up, so the sequence is
    // only known from the posts: the same non-zero one in both.
    const DWORD sequence = DWORD(sink.posts[0].lParam) >> 16;
    EXPECT_NE(sequence, 0u);
    // The low half carries the full scale of 1000 and the high half the job's sequence: sequence 1
    // gives 0x10000 | 0x3E8 = 0x103E8.
    EXPECT_EQ(sink.posts[0].lParam, intptr_t(1000 | sequence << 16));
    EXPECT_EQ(sink.posts[1].wParam, 1000u);
    EXPECT_EQ(sink.posts[1].lParam, sink.posts[0].lParam);
}

TEST_F(OpenPortTest, ProgressThroughARedirectorConnection)
{
    CConnection* conn = TestConnection::Make(port.get());
    auto* redir = new NotifiedRedir;
    EchoPeer echo(port->PeerFd());
    CEvent event(false, true);
    CommResTp res(&event);
    std::string request = "n";
    ASSERT_EQ(conn->StartJob(request.data(), 1, nullptr, res, 5000, nullptr, -1, -1, false, redir, 5), kOk);
    ASSERT_EQ(event.Wait(5000), WAIT_OBJECT_0);
    const auto notes = redir->Notes();
    ASSERT_EQ(notes.size(), 2u);  // the first, and the complete one despite the 500 ms
    EXPECT_EQ(notes[0].kind, CRedirLink::kProgress);
    EXPECT_EQ(notes[0].value, 5u);
    EXPECT_EQ(notes[0].value64, 1000u);
    // The position sits in the high half and the 5 given to StartJob in the low one: 1000 << 16 |
    // 5 is 65536005. At position 0 the same packing leaves plain 5, as in the first note.
    EXPECT_EQ(notes[1].value, 1000u << 16 | 5);
    redir->Destroy();
}

TEST(LineClosedNotificationTest, SentOnceWhenTheLineBreaks)
{
    // Idle rounds every 20 ms let the port notice the break soon; the 100 ms sleep below then
    // covers about five more rounds in which a second notice could show up.
    LoweredWaits waits(20, 60000);
    SocketPairPort port;
    ASSERT_EQ(port.Init(nullptr), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    auto* redir = new NotifiedRedir;
    port.EnableLineClosedNotification(redir, 77);
    port.PretendLineBroken(0x1234);
    for (int i = 0; i < 500 && redir->Notes().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // more idle rounds
    const auto notes = redir->Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, CRedirLink::kLineClosed);
    EXPECT_EQ(notes[0].value, 77u);
    EXPECT_EQ(notes[0].value64, 0x1234u);
    DWORD code = 0;
    EXPECT_TRUE(port.LineBroken(code));
    EXPECT_EQ(code, 0x1234u);  // the pretended code comes first
    port.Destroy();
    EXPECT_TRUE(port.LineBroken(code));
    // A pretended code of 0 ends the pretence, which would otherwise keep hiding the code of the
    // destroyed port.
    port.PretendLineBroken(0);
    EXPECT_TRUE(port.LineBroken(code));
    EXPECT_EQ(code, kPortDestroyed);  // after the terminate bit
    redir->Destroy();
}
