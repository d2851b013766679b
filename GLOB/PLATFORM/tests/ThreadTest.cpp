/*
 * Takes plat::Thread through its life: waiting before, during and after a run, starting again, and
 * being destroyed from outside and from its own body. Events hold a body at a known point, so the
 * checks on a running thread do not race with its end.
 */
#include "PLATFORM/sync/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

TEST(Thread, WaitForEndTimesOutWhileRunningThenCollects)
{
    plat::Thread thread;
    EXPECT_EQ(thread.WaitForEnd(0), WAIT_OBJECT_0);  // nothing started

    // Manual-reset, so it stays signalled after the one SetEvent and the second run passes its
    // wait at once.
    CEvent go(false, true);
    std::atomic<int> runs{0};
    auto body = [&] {
        go.Wait(INFINITE);
        ++runs;
    };
    ASSERT_TRUE(thread.Start(body));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start(body));
    EXPECT_EQ(thread.WaitForEnd(30), WAIT_TIMEOUT);

    go.SetEvent();
    EXPECT_EQ(thread.WaitForEnd(INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(runs, 1);

    // Restartable once ended.
    ASSERT_TRUE(thread.Start(body));
    EXPECT_EQ(thread.WaitForEnd(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runs, 2);
}

TEST(Thread, DestructorWaitsForTheBody)
{
    std::atomic<bool> done{false};
    {
        plat::Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            done = true;
        }));
    }
    EXPECT_TRUE(done);
}

TEST(Thread, BodyMayDestroyItsOwnThreadObject)
{
    // The body waits for `started` so that it cannot delete the object while Start is still
    // executing on it.
    CEvent started(false, true), finished(false, true);
    auto* thread = new plat::Thread;
    ASSERT_TRUE(thread->Start([&] {
        started.Wait(INFINITE);
        delete thread;
        finished.SetEvent();
    }));
    started.SetEvent();
    EXPECT_EQ(finished.Wait(10000), WAIT_OBJECT_0);
}
