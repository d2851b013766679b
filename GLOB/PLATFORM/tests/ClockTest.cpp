/*
 * Checks the replaceable clock, the split of a time into local calendar fields, and the ordering
 * and minute arithmetic of COleDateTime. A clock set through plat::SetClock outlives the test body
 * that set it, so each test that replaces it ends by passing an empty one.
 */
#include "PLATFORM/time/Clock.h"
#include "PLATFORM/time/OleDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, AReplacementAnswersUntilAnEmptyOneRestoresTheSystemClock)
{
    plat::SetClock([] { return std::time_t{1234}; });
    EXPECT_EQ(plat::Now(), 1234);
    plat::SetClock({});
    // The two readings of std::time bracket Now(), so a second that ticks over in between cannot
    // fail the test.
    const std::time_t before = std::time(nullptr);
    const std::time_t now = plat::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

TEST(ClockTest, LocalCivilGivesTheCalendarFieldsOfTheLocalZone)
{
    const plat::CivilTime fields = plat::LocalCivil(std::time_t{86400 * 365});
    // Any zone keeps 1971-01-01 within a day of the UTC date.
    EXPECT_TRUE((fields.year == 1971 && fields.month == 1 && fields.day == 1) ||
                (fields.year == 1970 && fields.month == 12 && fields.day == 31));
}

TEST(ClockTest, DatesOrderByTheirFieldsAndAddMinutesAcrossBoundaries)
{
    struct Case {
        COleDateTime from;
        int minutes;
        COleDateTime to;
    };
    const Case cases[] = {
        {{2026, 6, 1, 12, 0, 0}, 15, {2026, 6, 1, 12, 15, 0}},
        {{2026, 1, 31, 23, 50, 7}, 20, {2026, 2, 1, 0, 10, 7}},
        {{2026, 12, 31, 23, 59, 0}, 1, {2027, 1, 1, 0, 0, 0}},
        {{2028, 2, 28, 12, 0, 0}, 24 * 60, {2028, 2, 29, 12, 0, 0}},
        {{2026, 6, 1, 0, 5, 0}, -10, {2026, 5, 31, 23, 55, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.AddMinutes(c.minutes), c.to) << c.minutes;
        // The last case goes back 10 minutes, so its start must not be less than its result.
        EXPECT_EQ(c.from < c.to, c.minutes > 0);
    }
    EXPECT_LT(COleDateTime(2026, 6, 1, 12, 0, 0), COleDateTime(2026, 6, 1, 12, 0, 1));
    EXPECT_GT(COleDateTime(2027, 1, 1, 0, 0, 0), COleDateTime(2026, 12, 31, 23, 59, 59));

    std::tm fields{};
    // std::tm counts years from 1900 and months from 0: 126 and 2 mean March 2026.
    fields.tm_year = 126;
    fields.tm_mon = 2;
    fields.tm_mday = 2;
    fields.tm_hour = 8;
    fields.tm_min = 30;
    // A negative value lets mktime decide whether daylight saving applies.
    fields.tm_isdst = -1;
    const std::time_t local = std::mktime(&fields);
    plat::SetClock([local] { return local; });
    EXPECT_EQ(COleDateTime::GetCurrentTime(), COleDateTime(2026, 3, 2, 8, 30, 0));
    plat::SetClock({});
}

}  // namespace
