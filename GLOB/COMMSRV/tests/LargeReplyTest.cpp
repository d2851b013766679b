// Large replies of a shared application to callers of the server's TCP port
// that read them through a small receive window, against the server's core
// in this process.
#include "CommSrvTestSupport.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/server/SrvThread.h"

#include <gtest/gtest.h>

using namespace srvtest;

namespace {

constexpr int kSmallWindow = 8192;

}  // namespace

class LargeReplyTest : public ServerEnvTest {
protected:
    void SetUp() override { server.Start(); }

    commsrv::CSrvThread server{true};
};

// The reader takes what comes as fast as it can: the server writes
// whenever the reader's window opens, up to the reply's last byte.
TEST_F(LargeReplyTest, AReaderWithASmallWindowGetsALargeReplyWhole)
{
    constexpr size_t kReplySize = 8000000;
    SharedApp app(kReplySize);
    ASSERT_TRUE(app.Shared());
    RawCall reader(CRedirPort::RedirServiceID(), kSmallWindow);
    ASSERT_TRUE(reader.Connected());
    const std::string request = RawCall::RequestPacket(1, SharedApp::kTarget, "give");
    ASSERT_EQ(reader.WriteSome(request), request.size());
    EXPECT_EQ(reader.ReadReply(20000), kReplySize);
}
