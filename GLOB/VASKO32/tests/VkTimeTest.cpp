/*
 * The tests cover VkTime as a count of UTC seconds with milliseconds, and VkValue, which pairs a
 * float with such a time. They convert between counts and calendar fields in both directions, work
 * through carry, borrow and wraparound, and check that VkValue compares by value alone. The zone
 * test changes the TZ variable of the whole process and removes it again at its end.
 */
#include "VASKO32/time/VkTime.h"
#include "VASKO32/value/VkValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

struct Breakdown {
    uint32_t seconds;
    uint16_t year;  // less 1900
    int month, day, hour, minute, second;
};

TEST(VkTimeTest, CalendarFieldsAreUtcInEveryZone)
{
    const char* const zones[] = {"America/New_York", "Europe/Berlin", "UTC"};
    for (const char* zone : zones) {
        // tzset makes the C library take over the new zone. If the conversion used local time, New
        // York, four hours behind UTC on this date, would give 1003161600 instead.
        setenv("TZ", zone, 1);
        tzset();
        const VkTime t(2001, 10, 15, 12, 0, 0, 0);
        EXPECT_EQ(t.GetStdTimeSec(), 1003147200u) << zone;
        EXPECT_EQ(t.GetYear(), 101) << zone;
        EXPECT_EQ(t.GetMonth(), 10) << zone;
        EXPECT_EQ(VkTime(COleDateTime(2001, 10, 15, 12, 0, 0)).GetStdTimeSec(), 1003147200u);
    }
    unsetenv("TZ");
    tzset();

    // The start of the count, the leap day of 2000, the largest signed 32-bit second and the
    // largest unsigned one. The last falls in 2106, so the seconds must be treated as unsigned.
    const Breakdown cases[] = {
        {0, 70, 1, 1, 0, 0, 0},
        {951782400, 100, 2, 29, 0, 0, 0},
        {2147483647, 138, 1, 19, 3, 14, 7},
        {4294967295u, 206, 2, 7, 6, 28, 15},
    };
    for (const Breakdown& c : cases) {
        const VkTime t(c.seconds, 0);
        EXPECT_EQ(t.GetYear(), c.year) << c.seconds;
        EXPECT_EQ(t.GetMonth(), c.month) << c.seconds;
        EXPECT_EQ(t.GetDay(), c.day) << c.seconds;
        EXPECT_EQ(t.GetHour(), c.hour) << c.seconds;
        EXPECT_EQ(t.GetMin(), c.minute) << c.seconds;
        EXPECT_EQ(t.GetSec(), c.second) << c.seconds;
        const COleDateTime date = t;
        EXPECT_EQ(date, COleDateTime(c.year + 1900, c.month, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(VkTime(date).GetStdTimeSec(), c.seconds);
        EXPECT_EQ(VkTime(c.year + 1900, c.month, c.day, c.hour, c.minute, c.second, 0)
                      .GetStdTimeSec(),
                  c.seconds);
    }
}

TEST(VkTimeTest, AdditionCarriesAndSubtractionBorrows)
{
    struct Case {
        VkTime left, right;
        char op;
        VkTime result;
    };
    // 600 + 600 ms leaves 200 and carries one second, and a sum of exactly 1000 carries too. For
    // 5.200 - 1.700 one second is borrowed: 1200 - 700 = 500, and 5 - 1 - 1 = 3. The last two
    // cases wrap around the 32-bit seconds in both directions.
    const Case cases[] = {
        {{10, 600}, {5, 600}, '+', {16, 200}},
        {{10, 400}, {5, 600}, '+', {16, 0}},
        {{10, 400}, {5, 500}, '+', {15, 900}},
        {{5, 200}, {1, 700}, '-', {3, 500}},
        {{5, 700}, {1, 700}, '-', {4, 0}},
        {{0, 0}, {0, 1}, '-', {4294967295u, 999}},
        {{4294967295u, 999}, {0, 1}, '+', {0, 0}},
    };
    for (const Case& c : cases) {
        VkTime left = c.left;
        const VkTime made = c.op == '+' ? left + c.right : left - c.right;
        EXPECT_TRUE(made == c.result) << made.GetStdTimeSec() << "." << made.GetMSec();
        EXPECT_TRUE(left == c.left);  // the operands stay
        const VkTime returned = c.op == '+' ? (left += c.right) : (left -= c.right);
        EXPECT_TRUE(left == c.result);
        EXPECT_TRUE(returned == c.result);
    }
}

TEST(VkTimeTest, ComparesSecondsThenMilliseconds)
{
    // c has fewer milliseconds than a but a later second, so the seconds must decide first.
    const VkTime a(10, 5), b(10, 6), c(11, 0);
    EXPECT_EQ(a < b, 1);
    EXPECT_EQ(b < c, 1);
    EXPECT_EQ(c > a, 1);
    EXPECT_EQ(a > b, 0);
    EXPECT_EQ(a <= VkTime(10, 5), 1);
    EXPECT_EQ(b >= c, 0);
    EXPECT_EQ(a != b, 1);
    EXPECT_EQ(a == VkTime(10, 5), 1);
}

TEST(VkTimeTest, CurrentTimeComesFromTheSystemClock)
{
    // The precise clock, as VkTime reads it: time() follows a coarse one that
    // can still show the last second.
    const auto seconds = [] {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    };
    // Readings taken before and after enclose the time under test, so the check holds even if a
    // second passes in between.
    const uint32_t before = seconds();
    const VkTime now;
    const VkValue stamped(1.5f);
    const uint32_t after = seconds();
    EXPECT_GE(now.GetStdTimeSec(), before);
    EXPECT_LE(now.GetStdTimeSec(), after);
    EXPECT_LT(now.GetMSec(), 1000);
    EXPECT_GE(stamped.GetTimestamp().GetStdTimeSec(), before);
}

TEST(VkValueTest, ComparesValuesAndAddsInPlace)
{
    // A default VkValue has the time zero, whereas a default VkTime takes the current time.
    const VkValue empty;
    EXPECT_EQ(empty.GetValue(), 0.0f);
    EXPECT_TRUE(empty.GetTimestamp() == VkTime(0, 0));

    // Timestamps play no part: equal values with different times are equal, and 1 is less than 2
    // although its time is later.
    EXPECT_EQ(VkValue(2, VkTime(1, 0)) == VkValue(2, VkTime(99, 5)), 1);
    EXPECT_EQ(VkValue(1, VkTime(99, 0)) < VkValue(2, VkTime(1, 0)), 1);
    EXPECT_EQ(VkValue(2, VkTime(1, 0)) >= VkValue(2, VkTime(2, 0)), 1);

    VkValue sum(1.5f, VkTime(10, 600));
    // Despite its look, this + changes sum itself and returns a reference to it. The timestamps
    // are added as well, with carry: 10.600 + 5.600 = 16.200.
    VkValue& result = sum + VkValue(2.0f, VkTime(5, 600));
    EXPECT_EQ(&result, &sum);
    EXPECT_EQ(sum.GetValue(), 3.5f);
    EXPECT_TRUE(sum.GetTimestamp() == VkTime(16, 200));
    sum + 0.5f;
    EXPECT_EQ(sum.GetValue(), 4.0f);

    VkValue assigned;
    EXPECT_EQ(assigned = 7.25f, 7.25f);
    assigned = VkTime(3, 4);
    EXPECT_TRUE(assigned.GetTimestamp() == VkTime(3, 4));
}

}  // namespace
