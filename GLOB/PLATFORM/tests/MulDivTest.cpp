#include "PLATFORM/geometry/MulDiv.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit)
{
    const struct {
        int32_t a, b, c, result;
    } rows[] = {
        {10, 3, 4, 8},            // 7.5 up
        {10, 3, -4, -8},          // -7.5 away from zero
        {-10, 3, 4, -8},
        {-10, -3, 4, 8},
        {7, 1, 3, 2},             // 2.33 down
        {8, 1, 3, 3},             // 2.67 up
        {1000, 129, 800, 161},    // 161.25
        {1000, -1, 800, -1},      // -1.25 rounds to -1 as a real result
        {0, 5, 7, 0},
        {5, 7, 0, -1},            // no divisor
        {65536, 65536, 1, -1},    // 2^32 does not fit
        {65536, 65536, 2, -1},    // 2^31 does not fit
        {65536, 32768, 1, -1},    // 2^31
        {-65536, 32768, 1, INT32_MIN},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // the product needs 64 bits
    };
    for (const auto& r : rows)
        EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.result) << r.a << " " << r.b << " " << r.c;
}
