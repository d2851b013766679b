/*
 * Pins down the number text and the drawing scale that DsplElem gives its controls. Table rows run
 * through FormatNumber and ComputeScaling, and a failing row prints its inputs. The scaling cases
 * set rectangle, border, logical size and margin first, since ComputeScaling works from them. The
 * pushed scaling builds on the fitted one, so its case depends on the order of its calls.
 */
#include "KORPROJECT/displays/DsplElem.h"

#include <gtest/gtest.h>

#include <array>

#include <string>

namespace {

TEST(FormatNumber, FixedPointOfAtMostFiveDigits)
{
    const struct {
        double value;
        int decimals;
        bool complement;
        const char* text;
    } rows[] = {
        {40506, 2, false, "405.06"}, {5, 2, false, "0.05"},  {40500, 0, false, "40500"},
        {40500, 2, false, "405"},    {0, 2, false, "0"},     {0, 0, false, "0"},
        {-1234, 1, false, "-123.4"}, {7, 0, false, "7"},     {12345, 5, false, "0.12345"},
        {0, 2, true, ""},            {30, 2, true, "0.7"},   {-30, 2, true, "-0.7"},
        {250, 3, true, "0.75"},
    };
    // One element serves all rows, so each row sets the complement mode anew. In that mode the
    // text shows one minus the magnitude and keeps the sign: 30 with two decimals is 0.30 and
    // reads "0.7".
    DsplElem elem;
    for (const auto& row : rows) {
        elem.SetComplementMode(row.complement);
        // A filled string shows that the text is replaced, also by the empty result of a
        // complement zero.
        std::string out = "stale";
        EXPECT_EQ(elem.FormatNumber(row.value, row.decimals, out), static_cast<int>(std::string(row.text).size()));
        EXPECT_EQ(out, row.text) << row.value << " " << row.decimals << (row.complement ? " complement" : "");
    }
}

// A number past five digit positions is written whole, not as garbage.
TEST(FormatNumber, LargeNumberStaysReadable)
{
    DsplElem elem;
    std::string out;
    elem.FormatNumber(1234567, 0, out);
    EXPECT_EQ(out, "1234567");
}

TEST(ComputeScaling, FitsTheLogicalDrawingCentred)
{
    const struct {
        int w, h, border, logicalW, logicalH, margin;
        CScalings expected;
    } rows[] = {
        {200, 100, 0, 100, 100, 0, {100, 100, 50, 0}},   // height limits
        {100, 200, 0, 100, 100, 0, {100, 100, 0, 50}},   // width limits
        {200, 100, 3, 100, 100, 0, {94, 94, 53, 3}},     // frame taken off
        {200, 100, -3, 200, 100, 10, {169, 169, 15, 7}}, // margin of 10 %
        {0, 0, 0, 0, 0, 0, {-1, -1, 0, 0}},              // nothing to fit: MulDiv's -1
    };
    for (const auto& row : rows) {
        DsplElem elem;
        elem.SetRect(CRect(0, 0, row.w, row.h));
        elem.SetBorder(row.border, 1);
        elem.SetLogicalSize(row.logicalW, row.logicalH);
        elem.SetMargin(row.margin);
        elem.ComputeScaling();
        // num and den both hold the fitted width, so the scale itself is 1:1. In the margin row
        // the 94 pixels inside the frame lose 10 % to 84.6, and the 2:1 drawing becomes 169 wide.
        const CScalings s = elem.GetScaling();
        EXPECT_EQ((std::array{s.num, s.den, s.xOff, s.yOff}),
                  (std::array{row.expected.num, row.expected.den, row.expected.xOff, row.expected.yOff}))
            << row.w << "x" << row.h << " border " << row.border;
    }
}

TEST(ComputeScaling, PushedScalingInPerCentOfTheFittedWidth)
{
    DsplElem elem;
    elem.SetRect(CRect(0, 0, 200, 100));
    elem.SetLogicalSize(100, 100);
    elem.ComputeScaling();  // 100 wide at x 50
    // -1 keeps the present value, so only the divisor changes and arguments count as per cent of
    // the width: 50 gives 50 * 100 / 100 + 50 = 100.
    elem.PushScaling(-1, 100, -1, -1);
    EXPECT_EQ(elem.ScaleX(50), 100);
    EXPECT_EQ(elem.ScaleY(50), 50);
    EXPECT_EQ(elem.Scale(25), 25);
    EXPECT_EQ(elem.PopScaling(), 1);
    EXPECT_EQ(elem.ScaleX(50), 100);  // identity scale again, offset 50
    EXPECT_EQ(elem.Scale(25), 25);
    EXPECT_EQ(elem.PopScaling(), 0);
    elem.PushScaling(1, 2, 5, -1);
    EXPECT_EQ(elem.ScaleX(9), 10);    // 4.5 rounds away from zero
    EXPECT_EQ(elem.ScaleY(9), 5);
}

TEST(DsplElem, DisplayTypeAndTextOfAnyLength)
{
    DsplElem elem;
    EXPECT_EQ(elem.SetDisplayType(5), 1);
    EXPECT_EQ(elem.SetDisplayType(6), 0);
    EXPECT_EQ(elem.SetDisplayType(-1), 0);
    // The two refused types leave the accepted 5 in place.
    EXPECT_EQ(elem.GetDisplayType(), 5);
    const std::string label = "Netzanalysator Halle 3 Einspeisung: Spannung L1 Mittelwert";
    EXPECT_EQ(elem.SetText(label.c_str()), 1);
    EXPECT_EQ(elem.GetText(), label);
}

}  // namespace
