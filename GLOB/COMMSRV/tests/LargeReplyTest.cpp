// Large replies of a shared application to callers of the server's TCP port
// that read them through a small receive window, against the server's core
// in this process.
#include "CommSrvTestSupport.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirTiming.h"
#include "COMMSRV/server/SrvThread.h"

#include <gtest/gtest.h>

using namespace srvtest;

namespace {

constexpr int kSmallWindow = 8192;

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

// A reader that takes its reply slowly but steadily through a small window
// is served to its end, however seldom the server's writes make progress
// (a kernel wakes a writer once a good part of its send buffer drained);
// one that takes nothing is closed after the bound. The bound is lowered;
// the reader is slow for a few of them, then takes the rest at once. The
// replies are larger than what the kernel's buffers hold.
TEST_F(LargeReplyTest, ASlowReaderIsServedToItsEndAndOneThatReadsNothingIsClosed)
{
    constexpr DWORD kStallMs = 2000;
    constexpr size_t kReplySize = 16 << 20;
    constexpr ReadPace kSlowly{16384, 3 * kStallMs};
    LoweredWait stall(redir::RedirWaits().replyStallMs, kStallMs);
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    const size_t callsBefore = server.EntryCount();
    RawCall slow(CRedirPort::RedirServiceID(), kSmallWindow);
    RawCall nonReader(CRedirPort::RedirServiceID(), kSmallWindow);
    ASSERT_TRUE(slow.Connected() && nonReader.Connected());
    ASSERT_TRUE(Eventually([&] { return server.EntryCount() == callsBefore + 2; }));
    const std::string request = RawCall::RequestPacket(1, SharedApp::kTarget, SharedApp::Asking(kReplySize));
    ASSERT_EQ(slow.WriteSome(request), request.size());
    ASSERT_EQ(nonReader.WriteSome(request), request.size());

    EXPECT_EQ(slow.ReadReply(kSlowly.forMs + 20000, kSlowly), kReplySize);
    // Looked at from the server's side: a reader that looked would take what
    // the kernel still holds for it.
    EXPECT_TRUE(Eventually([&] { return server.EntryCount() == callsBefore + 1; }, 20000))
        << "a reader that takes nothing stays";
    EXPECT_FALSE(slow.ClosedByServer(0)) << "the slow reader was closed";
}
