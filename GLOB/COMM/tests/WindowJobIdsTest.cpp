#include "COMM/window/DoranConnection.h"
#include "COMM/window/KorvenRConnection.h"

#include <gtest/gtest.h>

TEST(WindowJobIds, EachProtocolCountsOnItsOwnAndSkipsZero)
{
    // Each counter is seeded once per process; from then on it counts, and
    // the other protocol's jobs do not move it.
    WORD (*const counters[])() = {CDoranJob::NextJobId, CKorvenRJob::NextJobId};
    for (auto next : counters) {
        WORD previous = next();
        for (int i = 0; i < 0x8001; ++i) {
            const WORD id = next();
            for (auto other : counters)
                if (other != next && i % 0x1000 == 0)
                    other();
            ASSERT_NE(id, 0);
            ASSERT_LE(id, 0x7FFF);
            ASSERT_EQ(id, previous == 0x7FFF ? 1 : previous + 1);
            previous = id;
        }
    }
}
