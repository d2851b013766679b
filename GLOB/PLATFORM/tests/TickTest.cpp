/*
 * Checks that the tick count advances by roughly the time slept.
 */
#include "PLATFORM/sync/Tick.h"

#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Tick, AdvancesInMilliseconds)
{
    const uint32_t start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x0000000E is still 30.
    const uint32_t elapsed = GetTickCount() - start;  // modulo 2^32, like every caller
    EXPECT_GE(elapsed, 25u);
    EXPECT_LT(elapsed, unsigned(plat::testing::ScaledMs(5000)));
}
