/*
 * Checks the timer service, which serves clients of different intervals from one driver timer that
 * runs at their greatest common divisor. ManualDriver replaces the clock: Start keeps the
 * callback, and a test calls Fire to let events pass without waiting. On each event the service
 * compares the timer id, counts the time and calls Tick on the clients that are due. The service
 * owns the driver, and the fixture keeps a bare pointer beside it.
 */
#include "VASKO32/timer/VkTimerClient.h"
#include "VASKO32/timer/VkTimerDriver.h"
#include "VASKO32/timer/VkTimerSrv.h"

#include "LogToTempFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Timers that fire only when the test says so.
class ManualDriver : public VkTimerDriver {
public:
    uint32_t Start(uint32_t periodMs, Callback callback) override
    {
        // Ids start at 1 and are not used again, so a restarted timer can be told from the one
        // before it.
        running[++m_lastId] = {periodMs, std::move(callback)};
        return m_lastId;
    }
    void Stop(uint32_t timerId) override { running.erase(timerId); }

    // The one running timer's period; 0 when none or several run.
    uint32_t Period() const { return running.size() == 1 ? running.begin()->second.period : 0; }
    // Looks up the running timer anew for each event, because a tick may have restarted it under
    // another id. At least one timer must be running.
    void Fire(int events = 1)
    {
        for (int i = 0; i < events; ++i)
            FireId(running.begin()->first);
    }
    // The id is just passed on, while the callback is that of the first running timer. So a test
    // can send the service an id that is not its own.
    void FireId(uint32_t id)
    {
        const Timer timer = running.begin()->second;  // the callback may restart the timer
        timer.callback(id);
    }

    struct Timer {
        uint32_t period;
        Callback callback;
    };
    std::map<uint32_t, Timer> running;

private:
    uint32_t m_lastId = 0;
};

class CountingClient : public VkTimerClient {
public:
    // The counter belongs to the test, not to the client, so it can still be read after the client
    // has been removed.
    CountingClient(int interval, int* ticks) : m_interval(interval), m_ticks(ticks) {}
    int GetInterval() override { return m_interval; }
    void Tick() override
    {
        // Counts before onTick, which may take this very client out of the service.
        ++*m_ticks;
        if (onTick)
            onTick();
    }
    std::function<void()> onTick;

private:
    int m_interval;
    int* m_ticks;
};

class TimerServiceTest : public LogToTempFileTest {
protected:
    void SetUp() override
    {
        LogToTempFileTest::SetUp();
        auto owned = std::make_unique<ManualDriver>();
        // The pointer is taken before the move, which leaves owned empty.
        driver = owned.get();
        service = std::make_unique<VkTimerSrv>(std::move(owned));
    }
    CountingClient* Add(int interval, int* ticks)
    {
        auto* client = new CountingClient(interval, ticks);
        service->AddClient(client);
        return client;
    }

    ManualDriver* driver = nullptr;
    std::unique_ptr<VkTimerSrv> service;
};

TEST_F(TimerServiceTest, OneMinuteClientTicksOnEveryEvent)
{
    EXPECT_TRUE(driver->running.empty());  // no timer before the first client
    int ticks = 0;
    Add(60000, &ticks);
    EXPECT_EQ(driver->Period(), 60000u);
    driver->Fire(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(TimerServiceTest, TwoPeriodsShareTheirCommonDivisorPastTheIntWrap)
{
    int fast = 0, slow = 0;
    // Intervals of 2000 and 6000 ms give a timer of 2000 ms, so the slow client is due on every
    // third event: 6 events make 6 and 2 ticks.
    Add(2000, &fast);
    Add(6000, &slow);
    EXPECT_EQ(driver->Period(), 2000u);
    driver->Fire(6);
    EXPECT_EQ(fast, 6);
    EXPECT_EQ(slow, 2);

    // 1.1 million events of 2 s reach 2.2e9 ms, past 2^31.
    constexpr int kEvents = 1'100'000;
    // A signed 32-bit count of milliseconds would overflow at event 1,073,742. The slow client
    // must keep its rhythm beyond that point and reach 366,666 ticks.
    driver->Fire(kEvents - 6);
    EXPECT_EQ(fast, kEvents);
    EXPECT_EQ(slow, kEvents / 3);
}

TEST_F(TimerServiceTest, ForeignIdsAndIdlePeriodsAreIgnored)
{
    int idle = 0, counted = 0;
    // Intervals of 0 or less start no timer and must not enter the common divisor, which stays
    // 1000 once the real client is added.
    Add(0, &idle);
    Add(-5, &idle);
    EXPECT_TRUE(driver->running.empty());
    CountingClient* client = Add(1000, &counted);
    ASSERT_EQ(driver->Period(), 1000u);

    driver->FireId(driver->running.begin()->first + 1);
    EXPECT_EQ(counted, 0);
    driver->Fire(2);
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(idle, 0);
    EXPECT_NE(LogText().find("VkTimerSrv::AddClient - interval -5: the client never ticks"),
              std::string::npos);

    CountingClient stranger(1000, &counted);
    // The return value tells whether the client was known: 0 for one that was never added, 1 for
    // one taken out.
    EXPECT_EQ(service->RemoveClientPtr(&stranger), 0);
    EXPECT_EQ(service->RemoveClientPtr(client), 1);
    driver->Fire();  // the timer runs on with no one due
    EXPECT_EQ(counted, 2);
}

TEST_F(TimerServiceTest, LaterClientFirstTicksAFullPeriodAfterItWasAdded)
{
    int early = 0, late = 0;
    Add(3000, &early);
    driver->Fire(2);  // 6 s
    // The divisor of 3000 and 2000 is 1000, so the timer restarts at 1 s. The late client is added
    // at 6 s and first due at 8 s, the second event from here. The early one keeps the time it has
    // already counted and ticks for the third time at 9 s.
    Add(2000, &late);  // the tick becomes 1 s
    EXPECT_EQ(driver->Period(), 1000u);
    driver->Fire();
    EXPECT_EQ(late, 0);
    driver->Fire();
    EXPECT_EQ(late, 1);
    driver->Fire();  // 9 s since the start
    EXPECT_EQ(early, 3);
}

TEST_F(TimerServiceTest, TickMayRemoveClientsAndAddNewOnes)
{
    int selfTicks = 0, otherTicks = 0, addedTicks = 0, lastTicks = 0;
    CountingClient* self = Add(1000, &selfTicks);
    CountingClient* other = Add(1000, &otherTicks);
    Add(1000, &lastTicks);
    // The callback changes the client list while the service is going through it. The other client
    // is removed before its turn and must not tick in this event, while the last one must still be
    // reached.
    self->onTick = [&] {
        service->RemoveClientPtr(other);
        Add(1000, &addedTicks);
        service->RemoveClientPtr(self);
    };
    driver->Fire();
    EXPECT_EQ(selfTicks, 1);
    EXPECT_EQ(otherTicks, 0);
    EXPECT_EQ(lastTicks, 1);
    EXPECT_EQ(addedTicks, 0);  // counts from the next event
    driver->Fire();
    EXPECT_EQ(selfTicks, 1);
    EXPECT_EQ(lastTicks, 2);
    EXPECT_EQ(addedTicks, 1);
}

TEST(TimerServiceDefaultTest, WithoutADriverNoTimerRunsAndTheLogSaysSo)
{
    plat::testing::TempDir tmp;
    const std::string log = tmp.Write("vasko.log", "");
    vasko32::EnableLogOutput(log.c_str());
    // Without a factory a service made by the default constructor has no driver, so its clients
    // are accepted but do not tick.
    VkTimerDriver::SetDefaultFactory(nullptr);
    {
        VkTimerSrv service;
        int ticks = 0;
        service.AddClient(new CountingClient(1000, &ticks));
        service.AddClient(new CountingClient(2000, &ticks));
    }
    vasko32::DisableLogOutput();
    const std::string text = plat::testing::TempDir::Read(log);
    const std::string line = "VkTimerSrv::AddClient - no timer driver: no client will tick";
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos);
    // The search goes on one character after the first hit, so a second message for the second
    // client would be found.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos);  // once, not per client
}

}  // namespace
