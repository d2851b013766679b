// Callers that end their sending side (a half-close) right after their
// request, against the server's core in this process: the reply comes
// whole, for the server's own commands and for a request it forwards to an
// application, and the server closes the call after it.
#include "CommSrvTestSupport.h"
#include "RawCall.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <string>

using namespace comm;
using namespace srvtest;

namespace {

DWORD ReadLE(const std::string& bytes, size_t at, int count)
{
    DWORD value = 0;
    for (int k = count - 1; k >= 0; --k)
        value = value << 8 | BYTE(bytes[at + size_t(k)]);
    return value;
}

struct Reply {
    DWORD result = 0;
    WORD id = 0;
    std::string data;
};

// Whether the bytes are exactly one whole reply of one part.
bool ParseReply(const std::string& bytes, Reply& reply)
{
    if (bytes.size() < CRPCPacket::kReplyHeadSize || BYTE(bytes[0]) != kRPCReply)
        return false;
    const size_t dataAt = CRPCPacket::kReplyHeadSize;
    if (ReadLE(bytes, 2, 4) != bytes.size() - RPCPacketTp::kSize || ReadLE(bytes, 12, 4) != bytes.size() - dataAt)
        return false;
    reply.result = ReadLE(bytes, 6, 4);
    reply.id = WORD(ReadLE(bytes, 10, 2));
    reply.data = bytes.substr(dataAt);
    return true;
}

}  // namespace

class HalfClosedCallTest : public InProcessServerTest {};

// Many calls in a row: a reply that races the end of input is not lost now
// and then, and the call is closed soon after it (the server once waited for
// the reply it had sent already, up to its longest wait).
TEST_F(HalfClosedCallTest, TheReplyToARequestBeforeTheHalfCloseArrivesWholeThenTheCallIsClosed)
{
    constexpr int kCalls = 50;
    constexpr WORD kId = 7;
    constexpr size_t kAppReply = 1000;
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    struct Case {
        const char* what;
        std::string request;
        bool fromApp;
    };
    const Case cases[] = {
        {"the server's keep-alive", RawCall::KeepAlivePacket(kId), false},
        {"a request forwarded to an application",
         RawCall::RequestPacket(kId, SharedApp::kTarget, SharedApp::Asking(kAppReply)), true},
    };
    for (const Case& c : cases) {
        for (int call = 0; call < kCalls; ++call) {
            SCOPED_TRACE(std::string(c.what) + ", call " + std::to_string(call));
            RawCall caller(CRedirPort::RedirServiceID());
            ASSERT_TRUE(caller.Connected());
            ASSERT_EQ(caller.WriteSome(c.request), c.request.size());
            caller.EndInput();
            bool closed = false;
            const std::string bytes = caller.ReadToEnd(plat::testing::ScaledMs(2000), closed);
            EXPECT_TRUE(closed) << "the server keeps a half-closed call it owes nothing";
            Reply reply;
            ASSERT_TRUE(ParseReply(bytes, reply)) << bytes.size() << " bytes came";
            EXPECT_EQ(reply.id, kId);
            EXPECT_EQ(reply.result, kOk);
            if (c.fromApp) {
                EXPECT_EQ(reply.data.size(), kAppReply);
            }
        }
    }
}
