/*
 * Checks CTimeEx through tables of second and millisecond pairs: Of turns a result back into such
 * a pair, so one EXPECT_EQ compares both fields. The cases sit at the edges, where milliseconds
 * carry, a difference would fall below zero or a 32-bit count runs out. Text and tm conversions
 * are held against fixed UTC values.
 */
#include "WVS/time/TimeEx.h"

#include <gtest/gtest.h>

namespace {

using Ms = std::pair<uint32_t, uint32_t>;  // seconds, milliseconds

Ms Of(const CTimeEx& t) { return {t.seconds, t.milliseconds}; }

TEST(TimeEx, ConstructionCarriesMilliseconds)
{
    const struct {
        Ms in;
        Ms out;
    } cases[] = {
        {{5, 1000}, {6, 0}}, {{5, 2500}, {7, 500}}, {{5, 999}, {5, 999}}, {{0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Of(CTimeEx(c.in.first, c.in.second)), c.out);
        // The cast to uint16_t loses nothing here, as the largest input is 2500.
        EXPECT_EQ(Of(CTimeEx(TSTp{c.in.first, uint16_t(c.in.second)})), c.out);
    }
    EXPECT_EQ(Of(CTimeEx()), Ms(0, 0));
}

TEST(TimeEx, ArithmeticNeverGoesNegative)
{
    enum Op { plus, minus };
    const struct {
        Ms a;
        Op op;
        Ms b;
        Ms result;
    } cases[] = {
        {{2, 600}, plus, {3, 700}, {6, 300}},  {{3, 200}, minus, {5, 0}, {0, 0}},
        {{3, 200}, minus, {3, 200}, {0, 0}},   {{5, 100}, minus, {3, 200}, {1, 900}},
        {{5, 300}, minus, {3, 200}, {2, 100}}, {{3, 200}, minus, {3, 201}, {0, 0}},
    };
    for (const auto& c : cases) {
        const CTimeEx a(c.a.first, c.a.second);
        const CTimeEx b(c.b.first, c.b.second);
        // The compound operators work on a copy, since a is const and serves the binary form. The
        // check after the branches shows that the copy itself changed, not just that the right
        // value was returned.
        CTimeEx inPlace = a;
        if (c.op == plus) {
            EXPECT_EQ(Of(a + b), c.result);
            EXPECT_EQ(Of(inPlace += b), c.result);
        } else {
            EXPECT_EQ(Of(a - b), c.result);
            EXPECT_EQ(Of(inPlace -= b), c.result);
        }
        EXPECT_EQ(Of(inPlace), c.result);
    }
}

TEST(TimeEx, ComparesSecondsThenMilliseconds)
{
    const CTimeEx early(3, 999), late(4, 0);
    EXPECT_TRUE(early < late && early <= late && late > early && late >= early && early != late);
    EXPECT_TRUE(CTimeEx(4, 0) == late && late <= CTimeEx(4, 0) && late >= CTimeEx(4, 0));
    EXPECT_FALSE(late < early || CTimeEx(3, 5) > CTimeEx(3, 6));
}

TEST(TimeEx, TotalMilliseconds)
{
    EXPECT_EQ(uint32_t(CTimeEx(4294966, 999)), 4294966999u);
    EXPECT_EQ(uint32_t(CTimeEx(4294967, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(uint32_t(CTimeEx(1, 5)), 1005u);
}

TEST(TimeEx, Text)
{
    const struct {
        Ms t;
        const char* text;
    } cases[] = {
        {{0, 0}, "1970 01 01 00:00:00"},
        {{0, 7}, "1970 01 01 00:00:00.007"},
        {{86400, 250}, "1970 01 02 00:00:00.250"},
        {{1000000000, 0}, "2001 09 09 01:46:40"},
        {{0xFFFFFFFF, 0}, "2106 02 07 06:28:15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CTimeEx(c.t.first, c.t.second)), c.text);
    // The 500 ms leave no trace, as tm has no field for them; tm_year counts from 1900, so 101 is
    // 2001.
    const tm t = CTimeEx(1000000000, 500);
    EXPECT_EQ(t.tm_year, 101);
    EXPECT_EQ(t.tm_sec, 40);
}

TEST(TimeEx, AddSecRefusesOverflowAndRecycleClears)
{
    // Seven more seconds fit above 0xFFFFFFF8: adding 10 is refused with both fields untouched,
    // adding 7 lands exactly on 0xFFFFFFFF.
    CTimeEx t(0xFFFFFFF8, 5);
    EXPECT_FALSE(t.AddSec(10));
    EXPECT_EQ(Of(t), Ms(0xFFFFFFF8, 5));
    EXPECT_TRUE(t.AddSec(7));
    EXPECT_EQ(t.seconds, 0xFFFFFFFFu);
    t.Recycle();
    EXPECT_EQ(Of(t), Ms(0, 0));
}

}  // namespace
