#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, AReplacementAnswersUntilAnEmptyOneRestoresTheSystemClock)
{
    plat::SetClock([] { return std::time_t{1234}; });
    EXPECT_EQ(plat::Now(), 1234);
    plat::SetClock({});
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

}  // namespace
