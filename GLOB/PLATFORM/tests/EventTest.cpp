#include "PLATFORM/sync/Event.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

TEST(Event, ManualResetStaysSetUntilReset)
{
    CEvent event(false, true);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    ASSERT_TRUE(event.SetEvent());
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    ASSERT_TRUE(event.ResetEvent());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetIsTakenByOneWait)
{
    CEvent event(true, false);
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);

    // Two Sets before a wait still wake one wait only.
    event.SetEvent();
    event.SetEvent();
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

// Resets, sets and waits in every order leave the state the last one made,
// whether or not the reset had anything to clear.
TEST(Event, ResetClearsWhateverCameBefore)
{
    struct Case {
        const char* steps;  // S set, R reset, W wait(0) that takes an auto-reset signal
        bool initiallySet;
        bool setAtEnd;
    };
    const Case cases[] = {{"R", true, false},     {"SR", false, false}, {"RS", false, true},
                          {"SWR", false, false},  {"SWS", false, true}, {"SRRS", false, true},
                          {"RRSR", false, false}, {"WSR", true, false}, {"SWRS", false, true}};
    for (const Case& c : cases) {
        for (bool manual : {false, true}) {
            CEvent event(c.initiallySet, manual);
            for (const char* step = c.steps; *step; ++step) {
                if (*step == 'S')
                    event.SetEvent();
                else if (*step == 'R')
                    EXPECT_TRUE(event.ResetEvent());
                else
                    event.Wait(0);
            }
            EXPECT_EQ(event.Wait(0), c.setAtEnd ? WAIT_OBJECT_0 : WAIT_TIMEOUT) << c.steps << " manual " << manual;
        }
    }
}

// A Set that races with resets and waits is never lost once they stop.
TEST(Event, SetRacingWithResetsIsKeptWhenLast)
{
    CEvent event(false, false);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop) {
            event.ResetEvent();
            event.Wait(0);
        }
    });
    for (int k = 0; k < 20000; ++k)
        event.SetEvent();
    stop = true;
    other.join();
    event.SetEvent();
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    event.SetEvent();
    EXPECT_TRUE(event.ResetEvent());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

// A waiter woken by a Set and resetting at once, while the setter has not
// returned yet, must find the event reset. One CPU for both threads lets the
// woken waiter run in the middle of the Set, as on a loaded machine. A reset
// that ignored a Set under way was undone by round 18 at the latest.
TEST(Event, AResetByTheWokenWaiterHoldsWhileTheSetterFinishes)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
    int first = 0;
    while (!CPU_ISSET(first, &cpus))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    const auto pin = [&] { pthread_setaffinity_np(pthread_self(), sizeof one, &one); };
    pin();
    int stale = 0;
    for (int k = 0; k < 200 && stale == 0; ++k) {
        CEvent event(false, true);
        std::thread setter([&] {
            pin();
            event.SetEvent();
        });
        EXPECT_EQ(event.Wait(5000), WAIT_OBJECT_0);
        EXPECT_TRUE(event.ResetEvent());
        setter.join();
        if (event.Wait(0) != WAIT_TIMEOUT)
            stale = k + 1;
    }
    pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);
    EXPECT_EQ(stale, 0) << "a reset after the wake was undone in round " << stale;
}

TEST(Event, AutoResetWakesExactlyOneOfTwoWaitingThreads)
{
    CEvent event;
    std::atomic<int> woken{0};
    auto waiter = [&] {
        if (event.Wait(1500) == WAIT_OBJECT_0)
            ++woken;
    };
    std::thread a(waiter), b(waiter);
    event.SetEvent();
    a.join();
    b.join();
    EXPECT_EQ(woken, 1);
}

// The pattern of a job's caller: it sleeps on the event, reads what the
// setter stored before setting it, and deletes the event at once.
TEST(Event, WaiterSeesSettersWorkAndMayDeleteTheEvent)
{
    int result = 0;
    auto event = std::make_unique<CEvent>(false, true);
    std::thread setter([&result, e = event.get()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result = 42;
        e->SetEvent();
    });
    EXPECT_EQ(event->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(result, 42);
    event.reset();  // the setter may still be returning from SetEvent
    setter.join();
}

class WaitForAnyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(m_pipe), 0); }
    void TearDown() override
    {
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    uint32_t Wait(uint32_t ms)
    {
        CEvent* events[] = {&first, &second};
        return plat::WaitForAny(events, fds, ms);
    }

    int m_pipe[2] = {-1, -1};
    CEvent first{false, true};  // manual reset
    CEvent second;              // auto reset
    plat::WaitFd fds[1] = {{}};
};

TEST_F(WaitForAnyTest, ReturnsIndexOfReadyObjectEventsFirst)
{
    fds[0].fd = m_pipe[0];
    EXPECT_EQ(Wait(30), WAIT_TIMEOUT);

    ASSERT_EQ(write(m_pipe[1], "x", 1), 1);
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(fds[0].ready, plat::kFdReadable);

    // The lowest index wins; only the returned auto-reset event is consumed.
    second.SetEvent();
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(fds[0].ready, plat::kFdReadable);  // filled in although not returned
    first.SetEvent();
    second.SetEvent();
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);  // still set after the wait above
    first.ResetEvent();

    char c = 0;
    ASSERT_EQ(read(m_pipe[0], &c, 1), 1);
    EXPECT_EQ(Wait(0), WAIT_TIMEOUT);
}

TEST_F(WaitForAnyTest, ReportsWritableAndHangup)
{
    fds[0] = {m_pipe[1], plat::kFdWritable};
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(fds[0].ready, plat::kFdWritable);

    fds[0] = {m_pipe[0], plat::kFdReadable};
    close(m_pipe[1]);
    m_pipe[1] = -1;
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_TRUE(fds[0].ready & plat::kFdHangup);
}

TEST_F(WaitForAnyTest, ReportsAStreamPeerThatStoppedSendingWithoutARead)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fds[0] = {pair[0], plat::kFdReadable};
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(fds[0].ready, plat::kFdReadable);  // data, the peer still sends

    // Shut with a byte unread: the wait tells both, and the byte stays.
    ASSERT_EQ(shutdown(pair[1], SHUT_WR), 0);
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(fds[0].ready, plat::kFdReadable | plat::kFdPeerClosed);
    char c = 0;
    EXPECT_EQ(read(pair[0], &c, 1), 1);

    fds[0].wanted = plat::kFdWritable;  // not asked for readability: not told
    EXPECT_EQ(Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_FALSE(fds[0].ready & plat::kFdPeerClosed);
    close(pair[0]);
    close(pair[1]);
}

TEST_F(WaitForAnyTest, FailsOnClosedDescriptorOrMissingEvent)
{
    fds[0].fd = 1000;  // not open
    EXPECT_EQ(Wait(0), WAIT_FAILED);
    EXPECT_EQ(plat::WaitForAny({&first, nullptr}, 0), WAIT_FAILED);
}

TEST(Event, TimeOutTakesAboutTheTimeAsked)
{
    CEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.Wait(100), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}
