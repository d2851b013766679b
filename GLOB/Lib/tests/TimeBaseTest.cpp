/*
 * Checks the time base tables for 50 Hz (code 1) and 60 Hz (code 2) and the lookups by code,
 * duration and half periods. Lookups return a pointer to a table row, or null when none matches.
 */
#include "Lib/components/TimeBase.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace korqdev;

TEST(TimeBaseTest, CodesAreUniquePerTableAndTheTablesHaveTheirRows)
{
    // Codes need to be unique only within one table, so the set starts empty for each frequency.
    for (const auto& [frequency, rows] : {std::pair{1, 30u}, std::pair{2, 31u}}) {
        std::set<int32_t> codes;
        for (const TimeBaseRow& row : TimeBaseTable(frequency))
            EXPECT_TRUE(codes.insert(row.code).second)
                << "code " << row.code << " at " << frequency;
        EXPECT_EQ(TimeBaseTable(frequency).size(), rows);
    }
    EXPECT_EQ(TimeBaseTable(0).size(), 31u) << "every other code selects 60 Hz";
}

TEST(TimeBaseTest, TheRowOf160msIsFoundByCodeMillisecondsAndHalfPeriods)
{
    const TimeBaseRow* byCode = TimeBaseByCode(1, 32);
    ASSERT_NE(byCode, nullptr);
    EXPECT_STREQ(byCode->text, "160 ms");
    // Comparing pointers proves that the lookups reach the same row, not just an equal one. At 50
    // Hz a half period lasts 10 ms, so 160 ms is 16 of them.
    EXPECT_EQ(TimeBaseByMilliseconds(1, 160), byCode);
    EXPECT_EQ(TimeBaseByHalfPeriods(1, 16), byCode);
    EXPECT_STREQ(TimeBaseByCode(1, 8)->text, "120 ms");
    EXPECT_EQ(byCode->offer[kOfferCommonFirst], 1);
    EXPECT_EQ(byCode->offer[kOfferEventFirst], 1);
}

TEST(TimeBaseTest, LookupsTakeTheFirstMatchingRow)
{
    struct Case {
        int32_t frequency;
        int64_t milliseconds;
        int32_t code;
        int32_t halfPeriods;
    };
    // Half periods follow from the mains: 600 s is 60000 at 100 per second and 72000 at 120. At 60
    // Hz one half period of about 8.3 ms is listed as 8.
    const Case cases[] = {
        {1, 600000, 26, 60000},  // before the flicker row 30
        {2, 600000, 26, 72000}, {1, 10000, 19, 1000}, {2, 10000, 19, 1200},
        {2, 8, 1, 1},           {1, 1000, 15, 100},   {2, 1000, 15, 120},
    };
    for (const Case& c : cases) {
        const TimeBaseRow* row = TimeBaseByMilliseconds(c.frequency, c.milliseconds);
        ASSERT_NE(row, nullptr) << c.milliseconds;
        EXPECT_EQ(row->code, c.code) << c.milliseconds;
        EXPECT_EQ(row->halfPeriods, c.halfPeriods) << c.milliseconds;
    }
    EXPECT_EQ(TimeBaseByMilliseconds(1, 45000), nullptr);
    // Code 32 exists in the 50 Hz table only. The milliseconds lookup reports the missing row as 0
    // instead of null.
    EXPECT_EQ(TimeBaseByCode(2, 32), nullptr);
    EXPECT_EQ(TimeBaseMilliseconds(2, 32), 0);
}

}  // namespace
