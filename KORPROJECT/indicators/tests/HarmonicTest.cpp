/*
 * Tests the harmonics chart on three levels: the geometry and colour parsing alone, the drawing
 * calls recorded for each picture, and the pixels left after the exclusive-or. Values are set at
 * index phase * 120 + order, with the phase counted from 0. The fixture sets its own registry
 * directory and number separators, so stored colours and label texts do not depend on the machine.
 */
#include "KORPROJECT/indicators/TnHarmonicCtrl.h"
#include "KORPROJECT/indicators/tests/IndicatorTestSupport.h"
#include "PLATFORM/gdi/Pen.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/num/CNumString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using indicators::testing::PixelAt;
using indicators::testing::ScreenDC;
using indicators::testing::Shown;

const VkTime kStamp(2026, 12, 12, 9, 30, 5, 0);

// A profile of its own for every test.
class Harmonics : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetProfileKey("Veltrax", "KorQProject");
        vasko32::SetSystemSeparators(".", ",");
    }
    // The order of these two matters: m_registry takes its path from m_dir, and is destroyed
    // before it.
    plat::testing::TempDir m_dir;
    plat::testing::ScopedEnv m_registry{"ZEB_REGISTRY_DIR", m_dir.File("registry")};
};

TEST(HarmonicGeometry, AreasGridAndBars)
{
    const harmonics::Areas areas = harmonics::LayoutAreas(CRect(0, 0, 300, 150));
    EXPECT_EQ(areas.bars, CRect(24, 7, 300, 120));
    EXPECT_EQ(areas.labels, CRect(24, 120, 300, 135));
    // Zero has no logarithm, so the lower bound becomes 0.001.
    const harmonics::LogRange range = harmonics::ScaleRange(0, 100);
    EXPECT_DOUBLE_EQ(range.min, 0.001);
    const struct {
        double value;
        int y;
    } grid[] = {{0.001, 120}, {0.01, 98}, {0.1, 75}, {1, 53}, {10, 30}, {100, 7}, {1e30, 0}};
    // Five decades share 113 pixels, 22.6 each, and the height is cut to whole pixels before it is
    // taken from 120: 0.01 lies at 120 - 22 = 98, and 0.1 at 120 - 45 = 75. The huge value stops
    // at 0, the top of the whole area.
    for (const auto& g : grid) EXPECT_EQ(harmonics::ValueY(g.value, range, areas), g.y) << g.value;
    EXPECT_EQ(harmonics::BarX(areas.bars, 0, 0), 24);
    EXPECT_EQ(harmonics::BarX(areas.bars, 1, 2), 24 + 10);  // 276 · 5.5 / 141 = 10.8
    // An order takes 3.5 of 141 units, three bars and half a unit of gap, so order 40 in phase 3
    // starts at 39 * 3.5 + 2 = 138.5.
    EXPECT_EQ(harmonics::BarX(areas.bars, 39, 2), 24 + static_cast<int>(276 * 138.5 / 141));
    // 276 / 141 = 1.96 is cut to 1, while 300 / 141 = 2.13 in the next check gives 2.
    EXPECT_EQ(harmonics::BarWidth(areas.bars), 1);
    EXPECT_EQ(harmonics::BarWidth(CRect(0, 0, 300, 1)), 2);
    // Order n is labelled at 4n - 2 of 161 units: 2 for order 1 and 154 for order 39.
    EXPECT_EQ(harmonics::OrderLabelX(areas.labels, 1), 24 + 276 * 2 / 161);
    EXPECT_EQ(harmonics::OrderLabelX(areas.labels, 39), 24 + 276 * 154 / 161);
}

TEST(HarmonicGeometry, RangesOrderedAndEmptyOnes)
{
    // Reversed bounds are swapped and a lower bound under 0.001 is raised to it. That can leave
    // the bounds equal, as for 0.001 and 0, or put the lower one on top, as for 0 and 0.0005;
    // neither can be drawn.
    const struct {
        double min, max, shownMin, shownMax;
        bool drawable;
    } cases[] = {
        {0, 100, 0.001, 100, true},   {-5, 100, 0.001, 100, true}, {100, 0.5, 0.5, 100, true},
        {9999, 0.001, 0.001, 9999, true}, {0.001, 0, 0.001, 0.001, false}, {5, 5, 5, 5, false},
        {0, 0.0005, 0.001, 0.0005, false},
    };
    for (const auto& c : cases) {
        const harmonics::LogRange r = harmonics::ScaleRange(c.min, c.max);
        EXPECT_DOUBLE_EQ(r.min, c.shownMin) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(r.max, c.shownMax) << c.min << ".." << c.max;
        EXPECT_EQ(r.drawable, c.drawable) << c.min << ".." << c.max;
    }
}

TEST(HarmonicGeometry, ProfileColourTexts)
{
    // Empty, missing or non-numeric fields count as 0, leading spaces are skipped and a fourth
    // field is ignored.
    const struct {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"255,0,0", RGB(255, 0, 0)}, {"  0,128,255", RGB(0, 128, 255)}, {"12", RGB(12, 0, 0)},
        {"", RGB(0, 0, 0)},          {"red,1,2", RGB(0, 1, 2)},          {"1,2,3,4", RGB(1, 2, 3)},
        {"1,,3", RGB(1, 0, 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(harmonics::ParseColor(c.text), c.color) << c.text;
}

TEST_F(Harmonics, PhaseBrushesFromTheProfile)
{
    EXPECT_EQ(TnHarmonicCtrl({0, 100}, nullptr).GetPhaseBrushColors(),
              (std::array<COLORREF, 3>{RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 0)}));
    // With user colours on but none stored, the defaults apply, and their complements equal the
    // built-in brushes: 255,255,0 gives (0,0,255).
    ASSERT_TRUE(plat::WriteProfileInt("Indicator", "HarmonicsUserDefined", 1));
    EXPECT_EQ(TnHarmonicCtrl({0, 100}, nullptr).GetPhaseBrushColors(),
              (std::array<COLORREF, 3>{RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 0)}));
    ASSERT_TRUE(plat::WriteProfileString("Indicator", "HarmonicsColorL1", "255, 0, 0"));
    // Each check builds a new control because the colours are read in the constructor. Red turns
    // into its complement, cyan.
    EXPECT_EQ(TnHarmonicCtrl({0, 100}, nullptr).GetPhaseBrushColors()[0], RGB(0, 255, 255));
}

// Conformance: 300 × 150 over 0..100 has grid lines at 98, 75, 53, 30 and 7.
TEST_F(Harmonics, ScalePictureGridAndLabels)
{
    TnHarmonicCtrl ctrl({0, 100}, nullptr);
    ctrl.SetRect(CRect(0, 0, 300, 150));
    ScreenDC dc;
    ctrl.DrawScalePicture(&dc);
    std::vector<int> gridYs;
    for (size_t i = 0; i + 1 < dc.calls.size(); ++i) {
        const auto& c = dc.calls[i];
        // The dotted pen tells grid lines from the solid axes; args[1] is the y of the MoveTo.
        if (c.op == "MoveTo" && c.pen && c.pen->style == PS_DOT) gridYs.push_back(c.args[1]);
    }
    EXPECT_EQ(gridYs, (std::vector<int>{98, 75, 53, 30, 7}));
    std::vector<std::string> labels;
    for (const auto& c : dc.calls)
        if (c.op == "DrawText") labels.push_back(c.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));
    std::vector<std::string> orders;
    for (const auto& c : dc.calls)
        if (c.op == "TextOut") orders.push_back(c.text);
    ASSERT_EQ(orders.size(), 20u);
    EXPECT_EQ(orders.front(), "1");
    EXPECT_EQ(orders[1], "3");
    EXPECT_EQ(orders.back(), "39");
}

// A range with nothing between its bounds used to divide by zero.
TEST_F(Harmonics, EmptyRangeDrawsNoGridAndNoBars)
{
    TnHarmonicCtrl ctrl({5, 5}, nullptr);
    ctrl.SetRect(CRect(0, 0, 300, 150));
    // The value lies above the range, so the minimum test alone would let its bar through.
    ctrl.SetValue(VkValue(7.0f, kStamp), 1, 0);
    ScreenDC scale;
    ctrl.DrawScalePicture(&scale);
    for (const auto& c : scale.calls) EXPECT_FALSE(c.op == "LineTo" && c.pen && c.pen->style == PS_DOT) << c.Str();
    ScreenDC bars;
    ctrl.DrawBarPicture(&bars);
    EXPECT_EQ(bars.Ops("FillRect").size(), 1u);  // the black background only
}

TEST_F(Harmonics, BarsDateLineAndValuesBelowTheMinimum)
{
    TnHarmonicCtrl ctrl({1, 100}, nullptr);
    ctrl.SetRect(CRect(0, 0, 300, 150));
    ScreenDC empty;
    ctrl.DrawBarPicture(&empty);
    EXPECT_TRUE(indicators::testing::Texts(empty).empty());
    ctrl.SetValue(VkValue(10.0f, kStamp), 1, 0);            // order 1, phase 1
    ctrl.SetValue(VkValue(0.5f, kStamp), 120 + 2, 0);       // below the minimum
    ctrl.SetValue(VkValue(100.0f, kStamp), 240 + 40, 0);    // order 40 at the maximum
    ctrl.SetValue(VkValue(50.0f, kStamp), 41, 0);           // above order 40: not shown
    ScreenDC dc;
    ctrl.DrawBarPicture(&dc);
    // The three shown values share one stamp, and it is printed once.
    EXPECT_EQ(indicators::testing::Texts(dc), std::vector<std::string>{"12.12.2026 09:30:05"});
    EXPECT_EQ(dc.calls.back().op, "FillRect");
    const harmonics::Areas areas = harmonics::LayoutAreas(CRect(0, 0, 300, 150));
    const int top40 = harmonics::BarX(areas.bars, 39, 2);
    // Over 1 to 100 the value 10 is half of two decades: 56.5 of 113 pixels, cut to 56, puts the
    // top at 64. The value 0.5 leaves no rectangle. The last number is the colour with red in the
    // low byte: 16711680 is blue, 65280 is green.
    EXPECT_EQ(dc.Ops("FillRect"), (std::vector<std::string>{"FillRect(0,0,300,150,0)",
                                                            "FillRect(24,64,25,120,16711680)",
                                                            "FillRect(" + std::to_string(top40) +
                                                                ",7," + std::to_string(top40 + 1) +
                                                                ",120,65280)"}));
}

// Bars are one pixel wide at 200 px, seen in yellow, green and magenta.
TEST_F(Harmonics, BarsShowInThePhaseColours)
{
    TnHarmonicCtrl ctrl({0, 100}, nullptr);
    // Order 2 of each phase gets the same value, so three neighbouring bars of equal height can be
    // compared.
    for (int p = 0; p < 3; ++p) ctrl.SetValue(VkValue(50.0f, kStamp), p * 120 + 2, 0);
    Shown shown(&ctrl, 200, 100);
    const QImage image = shown.Render();
    EXPECT_EQ(PixelAt(image, 20, 72), "#FFFF00");
    EXPECT_EQ(PixelAt(image, 21, 72), "#00FF00");
    // The bars start 4.57, 5.87 and 7.18 pixels past the axis, cut to 4, 5 and 7, which leaves
    // this column white between the second and third.
    EXPECT_EQ(PixelAt(image, 22, 72), "#FFFFFF");
    EXPECT_EQ(PixelAt(image, 23, 72), "#FF00FF");
    EXPECT_EQ(PixelAt(image, 20, 8), "#FFFFFF");  // above the bar
    ctrl.SetHighlight(1);
    // The highlight inverts the finished picture, so the yellow bar turns blue.
    EXPECT_EQ(PixelAt(shown.Render(), 20, 72), "#0000FF");
}

}  // namespace
