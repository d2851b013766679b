// A redirector request ends in bounded time whatever its line does: a stop
// ends what is queued or awaited, a port that is not open carries no
// transfer, a request the transfer cannot send ends at its time-out, and
// the GUI thread's waits end within seconds while the far side takes nothing.
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirTiming.h"
#include "CommTestSupport.h"
#include "RedirTestSupport.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/GuiWait.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/LoopbackListener.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>

using namespace comm;
using commtest::Millis;
using commtest::RedirEnd;

namespace {

constexpr DWORD kSlackMs = 5000;  // a loaded machine's scheduling, well below any other bound
constexpr int kApplication = -5;  // an application of the peer, which never answers

// A request to the peer's application, not waited for.
struct Started {
    Started(CRedirConnection& conn, std::string bytes, DWORD timeoutMs) : data(std::move(bytes))
    {
        result = conn.StartSWDevJob(data.data(), DWORD(data.size()), res, timeoutMs, nullptr, kApplication, 0, -1);
    }
    std::string data;
    CEvent event{false, true};
    CommResTp res{&event};
    DWORD result = 0;
};

// The same, waited for on a thread of its own.
std::future<DWORD> WaitedFor(CRedirConnection& conn, DWORD timeoutMs)
{
    return std::async(std::launch::async, [&conn, timeoutMs] {
        CommResTp res;
        std::string data = "waited";
        return conn.DoSWDevJob(data.data(), DWORD(data.size()), res, timeoutMs, nullptr, kApplication, 0, -1);
    });
}

// This thread as the GUI thread, with a wait that counts the waits that
// served its windows; the program's loops end after endAfterMs (INFINITE: never).
class GuiThreadWait {
public:
    explicit GuiThreadWait(DWORD endAfterMs)
    {
        plat::SetGuiThread();
        plat::SetGuiWaitHandler([this, endAfterMs](CEvent& event, const std::function<bool()>& giveUp, bool,
                                                   uint32_t ms) {
            ++m_waits;
            const DWORD start = Millis();
            while (event.Wait(10) == WAIT_TIMEOUT) {  // one pass of the loop
                const DWORD passed = Millis() - start;
                if ((giveUp && giveUp()) || passed >= ms || passed >= endAfterMs)
                    return false;
            }
            return true;
        });
    }
    ~GuiThreadWait() { plat::SetGuiWaitHandler({}); }
    int Waits() const { return m_waits; }

private:
    int m_waits = 0;
};

// A request far larger than the line's buffers: once the far side stops
// reading, the transfer holds its parts unsent. Made when first asked, not
// in every test process of this program.
const std::string& StuckRequest()
{
    static const std::string request(32 << 20, 's');
    return request;
}

struct ReplyMargin {
    explicit ReplyMargin(DWORD ms) { redir::RedirWaits().replyMarginMs = ms; }
    ~ReplyMargin() { redir::RedirWaits().replyMarginMs = 10000; }
};

}  // namespace

TEST(RedirRequestBound, AStopEndsEveryRequestAwaitedAndRefusesNewOnes)
{
    plat::testing::LoopbackListener listener;
    std::optional<Started> started;  // these two outlive the transfer that sends them
    std::future<DWORD> waited;
    RedirEnd client("TCP", "Service=" + std::to_string(listener.Port()), "127.0.0.1");
    ASSERT_TRUE(client.conn);
    plat::testing::UniqueFd line = listener.Accept(5000);
    ASSERT_TRUE(line.IsOpen());
    commtest::Peer peer(line.Get());
    started.emplace(*client.conn, "started", 2000);
    ASSERT_EQ(started->result, kOk);
    waited = WaitedFor(*client.conn, 2000);
    // Both requests are on the line: they await replies that never come.
    const size_t requestBytes = 24 + started->data.size() + 24 + std::string("waited").size();
    ASSERT_EQ(peer.Read(requestBytes, 5000).size(), requestBytes);

    const DWORD start = Millis();
    EXPECT_EQ(client.conn->StopDataTransfer(), kOk);
    ASSERT_EQ(started->event.Wait(kSlackMs), WAIT_OBJECT_0) << "a stop left an awaited request waiting";
    EXPECT_EQ(started->res.m_EndResult, kJobCancelled);
    ASSERT_EQ(waited.wait_for(std::chrono::milliseconds(kSlackMs)), std::future_status::ready)
        << "a stop left its caller waiting";
    EXPECT_EQ(waited.get(), kJobCancelled);
    EXPECT_LT(Millis() - start, kSlackMs);

    Started late(*client.conn, "late", 2000);
    EXPECT_EQ(late.result, kWrongState);
    EXPECT_EQ(late.event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(late.res.m_EndResult, kWrongState);
}

TEST(RedirRequestBound, NoTransferOnAPortThatIsNotOpen)
{
    const std::string refused = "Service=" + std::to_string(plat::testing::FreeLoopbackPort());
    CPort* made = nullptr;
    ASSERT_EQ(CPort::CreateAndInitPort("TCP", refused.c_str(), made), kOk);
    std::unique_ptr<CPort> port(made);
    EXPECT_NE(port->Open("127.0.0.1"), kOk);
    CRedirConnection* conn = nullptr;
    ASSERT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
    EXPECT_EQ(conn->StartDataTransfer(0), kPortNotOpen);
    EXPECT_FALSE(conn->DataTransferStarted());
    Started request(*conn, "request", 1000);
    EXPECT_EQ(request.result, kWrongState);
    EXPECT_EQ(request.event.Wait(0), WAIT_OBJECT_0) << "a refused request left its record busy";
}

// A peer that takes no byte: the transfer's send of a large request blocks,
// and a request queued behind it ends at its time-out plus the margin, long
// before the send's own deadline ends the line.
TEST(RedirRequestBound, ARequestTheTransferCannotSendEndsAtItsTimeout)
{
    const ReplyMargin margin(1000);
    plat::testing::LoopbackListener listener;
    std::optional<Started> blocking;  // these two outlive the transfer that sends them
    std::future<DWORD> queued;
    RedirEnd client("TCP", "Service=" + std::to_string(listener.Port()), "127.0.0.1");
    ASSERT_TRUE(client.conn);
    plat::testing::UniqueFd line = listener.Accept(5000);  // gone before the client: its stop ends at once
    ASSERT_TRUE(line.IsOpen());
    blocking.emplace(*client.conn, std::string(32 << 20, 'b'), 60000);
    ASSERT_EQ(blocking->result, kOk);

    constexpr DWORD kTimeoutMs = 1000;
    const DWORD start = Millis();
    queued = WaitedFor(*client.conn, kTimeoutMs);
    ASSERT_EQ(queued.wait_for(std::chrono::milliseconds(kTimeoutMs + 1000 + kSlackMs)), std::future_status::ready)
        << "a request that was never sent outlived its time-out";
    EXPECT_EQ(queued.get(), kRequestTimedOut);
    EXPECT_GE(Millis() - start, kTimeoutMs + 1000 - 50);
    EXPECT_EQ(blocking->event.Wait(0), WAIT_TIMEOUT) << "the request being sent has the send's own bound";
}

// A stop on the GUI thread while the far side takes no byte of a large
// request: the transfer's last sends are given up after a short grace, not
// after its minute for them, and the windows are served meanwhile.
TEST(RedirRequestBound, AStopOnTheGuiThreadServesTheWindowsAndEndsInSecondsWhileTheFarSideTakesNothing)
{
    plat::testing::LoopbackListener listener;
    std::optional<Started> stuck;
    RedirEnd client("TCP", "Service=" + std::to_string(listener.Port()), "127.0.0.1");
    ASSERT_TRUE(client.conn);
    plat::testing::UniqueFd line = listener.Accept(5000);
    ASSERT_TRUE(line.IsOpen());
    stuck.emplace(*client.conn, StuckRequest(), 60000);
    ASSERT_EQ(stuck->result, kOk);
    CEvent(false, false).Wait(500);  // the line fills

    GuiThreadWait gui(INFINITE);
    const DWORD start = Millis();
    EXPECT_EQ(client.conn->StopDataTransfer(), kOk);
    EXPECT_LT(Millis() - start, kSlackMs);
    EXPECT_GT(gui.Waits(), 0) << "the windows were not served";
    EXPECT_EQ(stuck->event.Wait(0), WAIT_OBJECT_0);
}

// A request on the GUI thread given up as the program ends, while the far
// side takes no byte of it: the transfer cannot drop it, so its line is cut
// after a bound instead of the cancel being repeated until the send's own
// deadline.
TEST(RedirRequestBound, ARequestGivenUpAtTheProgramsEndEndsInSecondsThoughTheFarSideTakesNothing)
{
    plat::testing::LoopbackListener listener;
    RedirEnd client("TCP", "Service=" + std::to_string(listener.Port()), "127.0.0.1");
    ASSERT_TRUE(client.conn);
    plat::testing::UniqueFd line = listener.Accept(5000);
    ASSERT_TRUE(line.IsOpen());

    constexpr DWORD kEndsAfterMs = 500;  // the line fills meanwhile
    GuiThreadWait gui(kEndsAfterMs);
    std::string data = StuckRequest();
    CommResTp res;
    const DWORD start = Millis();
    EXPECT_EQ(client.conn->DoSWDevJob(data.data(), DWORD(data.size()), res, 60000, nullptr, kApplication, 0, -1),
              kJobCancelled);
    EXPECT_LT(Millis() - start, kEndsAfterMs + kSlackMs);
}
