/*
 * These tests fix the arithmetic, ordering and rounding of VkRange, comparing bounds exactly. The
 * point to remember is that an operator with a number leaves its operand alone, while one with
 * another range changes the left operand.
 */
#include "VASKO32/value/VkRange.h"

#include <gtest/gtest.h>

namespace {

void ExpectRange(const VkRange& range, double min, double max)
{
    EXPECT_EQ(range.Min(), min);
    EXPECT_EQ(range.Max(), max);
}

TEST(VkRangeTest, NumberOperatorsMakeNewRangesRangeOperatorsChangeTheLeft)
{
    const VkRange base(0, 10);
    ExpectRange(base * 2.0, 0, 20);
    ExpectRange(base / 2.0, 0, 5);
    ExpectRange(base + 1.0, 1, 11);
    ExpectRange(base - 1.0, -1, 9);
    ExpectRange(base, 0, 10);

    struct Case {
        char op;
        double min, max;
    };
    // Bounds are combined pairwise, min with min and max with max: (0, 10) - (1, 3) gives (-1, 7),
    // not the widest possible span.
    const Case cases[] = {{'+', 1, 13}, {'-', -1, 7}, {'*', 0, 30}};
    for (const Case& c : cases) {
        // Built anew for each case, because the operator changes it.
        VkRange left(0, 10);
        const VkRange right(1, 3);
        const VkRange returned = c.op == '+' ? left + right : c.op == '-' ? left - right : left * right;
        ExpectRange(left, c.min, c.max);
        ExpectRange(returned, c.min, c.max);
        ExpectRange(right, 1, 3);
    }
    EXPECT_TRUE(VkRange(1, 2) == VkRange(1, 2));
    EXPECT_TRUE(VkRange(1, 2) != VkRange(1, 2.5));
    EXPECT_EQ(VkRange(2, 7).Delta(), 5);
}

TEST(VkRangeTest, OrderAbsMaxAndRound)
{
    VkRange reversed(5, 1);
    // SetOrdered swaps the bounds in the object itself and also returns the result.
    ExpectRange(reversed.SetOrdered(), 1, 5);
    ExpectRange(reversed, 1, 5);
    VkRange ordered(-1, 1);
    ExpectRange(ordered.SetOrdered(), -1, 1);

    EXPECT_EQ(VkRange(-3, 2).GetAbsMax(), 3);
    EXPECT_EQ(VkRange(-3, 4).GetAbsMax(), 4);

    struct Case {
        double in, out;
    };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const Case rounding[] = {{1e-17, 0},  {-1e-17, 0}, {9.2, 9},   {2.3, 2},
                             {2.5, 3},    {-2.5, -3},  {-2.3, -2}, {0.49, 0}};
    for (const Case& c : rounding) {
        const VkRange range(c.in, c.in);
        ExpectRange(range.Round(), c.out, c.out);
        ExpectRange(range, c.in, c.in);
    }
}

}  // namespace
