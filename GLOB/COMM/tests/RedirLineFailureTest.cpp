// A redirector line that fails under a request in flight: the request ends
// with the line's code at once, whether the line hangs up or the peer breaks
// the framing.
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "CommTestSupport.h"
#include "RedirTestSupport.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace comm;
using commtest::Millis;
using commtest::Peer;
using commtest::RedirEnd;

namespace {

constexpr DWORD kBoundMs = 2000;

// A request to an application of the peer, not waited for.
struct InFlight {
    explicit InFlight(CRedirConnection& conn)
    {
        started = conn.StartSWDevJob(data.data(), DWORD(data.size()), res, 60000, nullptr, -5, 0, -1);
    }
    std::string data = "request";
    CEvent event{false, true};
    CommResTp res{&event};
    DWORD started = 0;
};

}  // namespace

TEST(RedirLineFailure, HangUpOfAFramedLineEndsTheRequestBeingSent)
{
    plat::testing::PtyPair line;
    RedirEnd client("SysSerial", "PortID=" + line.SlavePath() + ",Baudrate=115200", nullptr);
    ASSERT_TRUE(client.conn);
    Peer device(line.Master());
    InFlight request(*client.conn);
    ASSERT_EQ(request.started, kOk);
    // Its frame is on the line and not acknowledged: the request is in flight.
    ASSERT_FALSE(device.Read(12, 5000).empty());
    const DWORD start = Millis();
    line.CloseMaster();
    ASSERT_EQ(request.event.Wait(kBoundMs), WAIT_OBJECT_0) << "the request waits on a line that hung up";
    EXPECT_LT(Millis() - start, kBoundMs);
    DWORD code = 0;
    ASSERT_TRUE(client.port->LineBroken(code));
    EXPECT_NE(code, kOk);
    EXPECT_EQ(request.res.m_EndResult, code);
}

TEST(RedirLineFailure, APeerThatBreaksTheStreamEndsItsRequestsAtOnce)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "GARBAGE GARBAGE GARBAGE"},
        {"a part longer than any", std::string("\x01\x80\xFF\xFF\xFF\x7F\x00\x00", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::testing::LoopbackListener listener;
        RedirEnd client("TCP", "Service=" + std::to_string(listener.Port()), "127.0.0.1");
        ASSERT_TRUE(client.conn);
        plat::testing::UniqueFd line = listener.Accept(5000);
        ASSERT_TRUE(line.IsOpen());
        Peer peer(line.Get());
        InFlight request(*client.conn);
        ASSERT_EQ(request.started, kOk);
        ASSERT_FALSE(peer.Read(6, 5000).empty());
        const DWORD start = Millis();
        peer.Write(c.bytes);
        ASSERT_EQ(request.event.Wait(kBoundMs), WAIT_OBJECT_0) << "the request outlives a broken stream";
        EXPECT_LT(Millis() - start, kBoundMs);
        EXPECT_EQ(request.res.m_EndResult, kInvalidTelegram);
    }
}
