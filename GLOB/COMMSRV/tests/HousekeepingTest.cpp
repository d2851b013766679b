// Housekeeping with the library's clock replaced: idle clients lose their
// entry, keep-alives keep it, orphaned waits go, also across the wrap of
// the 32-bit tick count.
#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace comm;
using namespace srvtest;

namespace {

std::atomic<DWORD> s_now{0};
DWORD FakeNow() { return s_now; }

struct FakeClock {
    explicit FakeClock(DWORD start)
    {
        s_now = start;
        SetTickSource(FakeNow);
    }
    ~FakeClock() { SetTickSource(nullptr); }
    // Once the server's replies are acknowledged: a reply whose
    // acknowledgement the client's kernel still delays would seem to stall
    // across the jump.
    void Advance(DWORD ms)
    {
        EXPECT_TRUE(Eventually([] { return QueuedAtServer(CRedirPort::RedirServiceID()).value_or(0) == 0; }));
        s_now += ms;
    }
};

}  // namespace

class HousekeepingTest : public ServerEnvTest, public ::testing::WithParamInterface<DWORD> {
protected:
    void SetUp() override
    {
        HoldServicePort();
        server.Start();
    }

    FakeClock clock{GetParam()};
    commsrv::CSrvThread server{true};
};

TEST_P(HousekeepingTest, ASilentClientLosesItsEntryAKeptAliveOneKeepsIt)
{
    Client silent, alive;
    ASSERT_TRUE(silent.conn && alive.conn);
    silent.Barrier();
    alive.Barrier();
    ASSERT_EQ(server.EntryCount(), 3u);  // both clients and the waiting system port

    // The keep-alive comes halfway: a housekeeping pass that the server's
    // loop makes on its own at any time then finds what the ones asked find.
    clock.Advance(300000);
    alive.Barrier();
    clock.Advance(300000);
    PassHousekeeping(server);
    EXPECT_EQ(server.EntryCount(), 2u);

    // 599999 ms of silence are not yet too many.
    clock.Advance(299999);
    PassHousekeeping(server);
    EXPECT_EQ(server.EntryCount(), 2u);
    clock.Advance(60000);
    PassHousekeeping(server);
    EXPECT_EQ(server.EntryCount(), 1u);
}

TEST_P(HousekeepingTest, AWaitGoesWithTheClientThatAskedForIt)
{
    plat::testing::PtyPair line;
    auto owner = std::make_unique<Client>();
    ASSERT_NE(owner->conn, nullptr);
    DWORD id = 0;
    ASSERT_EQ(owner->conn->RedirSrv_WaitForCall("CSysSerialPort", ("PortID=" + line.SlavePath() + ",Baudrate=115200").c_str(), id), kOk);
    ASSERT_EQ(server.EntryCount(), 3u);
    owner.reset();
    EXPECT_TRUE(Eventually([&] { return server.EntryCount() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Ticks, HousekeepingTest, ::testing::Values(DWORD(1000), DWORD(0xFFFFFFFF - 30000)));
