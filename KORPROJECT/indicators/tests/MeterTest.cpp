/*
 * Tests a dial meter from its arithmetic up to its pixels: the exponent that scales a range for
 * display, the free functions for angles, points and tick steps, the calls recorded while scale
 * and needles are drawn, and the painted widget. Angles are tenths of a degree, with 0 pointing
 * down, 900 right and 1800 up, so values rise as angles fall. Tick positions are tenths of a shown
 * unit. Expected coordinates mostly belong to a client area of 320 × 180, so a change to the
 * layout there moves many of them at once.
 */
#include "KORPROJECT/indicators/TnAnaCtrl.h"
#include "KORPROJECT/indicators/tests/IndicatorTestSupport.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using indicators::testing::HasColor;
using indicators::testing::PixelAt;
using indicators::testing::ScreenDC;
using indicators::testing::Shown;
using indicators::testing::Texts;

// The sweep of a 150 degree dial, 1500 tenths placed evenly around 1800, the upright position.
constexpr meter::Sweep kSweep{2550, 1050};
// Values meant to show a needle carry this stamp; a default VkValue() draws none, as
// ValueNeverSetDrawsNoNeedle checks.
const VkTime kMeterStamp(1765500000, 0);

// A meter whose client area is 320 × 180, as a display lays it out.
struct Meter {
    explicit Meter(VkRange range, VkValue initial = VkValue(0.0f, kMeterStamp), int powerFactor = 0)
        : ctrl(range, initial, nullptr, powerFactor)
    {
        ctrl.SetRect(CRect(0, 0, 320, 180));
    }
    TnAnaCtrl ctrl;
};

// The shown range is the given range times ten to the power of the display type: 230 with type 1
// becomes 2300, and -5 with type 3 becomes -5000.
TEST(MeterRange, ExponentAndShownRange)
{
    const struct {
        double min, max;
        int displayType;
        double shownMin, shownMax;
    } cases[] = {
        {0, 230, 1, 0, 2300},
        {230, 0, 1, 0, 2300},  // ordered
        {0, 0.5, 4, 0, 5000},
        {0, 0.01, 0, 0, 0.01},  // exponent 6 is refused: the range stays unscaled
        {-2000, 10, 0, -2000, 10},  // from the larger bound, so the labels fit five digits
        {-5, 0, 3, -5000, 0},
        {0, 0, 0, 0, 0},  // no exponent exists
        {0, 1e300, 0, 0, 1e300},
    };
    for (const auto& c : cases) {
        Meter m({c.min, c.max});
        EXPECT_EQ(m.ctrl.GetDisplayType(), c.displayType) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(m.ctrl.GetShownRange().Min(), c.shownMin) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(m.ctrl.GetShownRange().Max(), c.shownMax) << c.min << ".." << c.max;
    }
}

// A range of 0 to 0 offers no exponent, so type 1 from the range before it stays. The next usable
// range is computed afresh: 0.5 with type 4 gives 5000.
TEST(MeterRange, BothBoundsZeroKeepTheDisplayTypeInForce)
{
    Meter m({0, 230});
    m.ctrl.SetRange({0, 0});
    EXPECT_EQ(m.ctrl.GetDisplayType(), 1);
    m.ctrl.SetRange({0, 0.5});
    EXPECT_EQ(m.ctrl.GetDisplayType(), 4);
    EXPECT_DOUBLE_EQ(m.ctrl.GetShownRange().Max(), 5000);
}

// The offset from the start of the sweep loses its fraction: 500 tenths are 50 of 2300, 50 / 2300
// * 1500 = 32.6 becomes 32, and 2550 - 32 = 2518. Positions far outside the scale stop at -5000
// and 5000, which keeps huge inputs from overflowing the angle.
TEST(MeterGeometry, ScaleAnglesWithClamps)
{
    EXPECT_EQ(meter::SweepAngles(150).start, 2550);
    EXPECT_EQ(meter::SweepAngles(150).end, 1050);
    const struct {
        int64_t tenths;
        int angle;
    } cases[] = {{0, 2550}, {500, 2518}, {2500, 2387}, {5000, 2224}, {22500, 1083}, {23000, 1050},
                 {100000000, -5000}, {-100000000, 5000}};
    for (const auto& c : cases) EXPECT_EQ(meter::ScaleAngle(c.tenths, 0, 2300, kSweep), c.angle) << c.tenths;
}

// ValueAngle scales the value by its display type first: 115 becomes 1150, half of 2300, and so
// 1800. NeedleAngle then lets the needle pass either end of the sweep by at most 50 tenths, so 400
// with angle -58 stops at 1000 and -100 with 3202 stops at 2600.
TEST(MeterGeometry, ValueAnglesAndNeedleStops)
{
    const struct {
        double value;
        int angle, needle;
    } cases[] = {
        {115, 1800, 1800}, {0, 2550, 2550}, {230, 1050, 1050}, {400, -58, 1000},
        {-100, 3202, 2600}, {1e30, -5000, 1000}, {-1e30, 5000, 2600},
    };
    for (const auto& c : cases) {
        const int angle = meter::ValueAngle(c.value, 1, 0, 2300, kSweep);
        EXPECT_EQ(angle, c.angle) << c.value;
        EXPECT_EQ(meter::NeedleAngle(angle, kSweep), c.needle) << c.value;
    }
    // The expected result is the start of the sweep.
    EXPECT_EQ(meter::ValueAngle(5, 0, 5, 5, kSweep), 2550);  // an empty range divides 0 by 0
}

TEST(MeterGeometry, PointsAndLabelPlacement)
{
    const CPoint pivot(160, 164);
    EXPECT_EQ(meter::PointAt(pivot, 119, 1800), CPoint(160, 46));  // the rounded pi keeps cos above -1
    // Offsets are cut toward zero: 119 * sin 100° = 117.2 gives 160 + 117, and 119 * cos 100° =
    // -20.7 gives 164 - 20.
    EXPECT_EQ(meter::PointAt(pivot, 119, 1000), CPoint(277, 144));
    EXPECT_EQ(meter::PointAt(pivot, 100, 900), CPoint(259, 164));  // sin stays below 1 as well
    EXPECT_EQ(meter::PointAt(pivot, 100, 0), CPoint(160, 264));
    const CSize text(40, 10);
    EXPECT_EQ(meter::LabelPosition({100, 50}, 1800, text), CPoint(80, 50));   // centred, top on the anchor
    EXPECT_EQ(meter::LabelPosition({100, 50}, 2700, text), CPoint(100, 45));  // left edge on it
    EXPECT_EQ(meter::LabelPosition({100, 50}, 900, text), CPoint(60, 45));    // right edge on it
    // Between the quarter points the shift is proportional to the angle, not to its sine. 2550
    // lies five sixths of the way from 1800 to 2700, so 20 / 6 = 3 pixels of the shift to the left
    // remain and 5 * 5 / 6 = 4 pixels of the upward one are reached.
    EXPECT_EQ(meter::LabelPosition({100, 50}, 2550, text), CPoint(97, 46));
}

// Steps and positions are in tenths, so a fine step of 500 is 50 shown units. The last position
// lies one fine step below the largest fine multiple within the range: 23000 - 500 = 22500. With a
// maximum of 10, or 100 tenths, that multiple is 0, so the last mark is at -200 and 0 itself gets
// none.
TEST(MeterTicks, PlansForSeveralRangesAndWidths)
{
    const struct {
        double min, max;
        int width, spacing;
        int64_t fine, medium, major, first, last;
        bool fineTick, fineLabel, mediumTick, mediumLabel;
    } cases[] = {
        {0, 2300, 298, 8, 500, 2500, 5000, 500, 22500, true, false, true, true},
        {0, 2300, 100, 8, 1000, 2500, 5000, 1000, 22000, true, false, false, false},  // fine replaces medium
        {0, 2300, 1000, 8, 250, 1250, 2500, 250, 22750, true, false, true, true},
        {0, 5000, 298, 8, 500, 2500, 5000, 500, 49500, true, false, true, false},
        {-2000, 10, 298, 8, 200, 1000, 2000, -19800, -200, true, false, true, false},
        {0, 100, 2000, 8, 10, 50, 100, 10, 990, true, true, true, true},
    };
    for (const auto& c : cases) {
        const meter::TickPlan plan = meter::PlanTicks(c.min, c.max, c.width, c.spacing, false);
        SCOPED_TRACE(std::to_string(c.max) + " at " + std::to_string(c.width));
        ASSERT_TRUE(plan.marks);
        EXPECT_EQ(plan.step[meter::kFine], c.fine);
        EXPECT_EQ(plan.step[meter::kMedium], c.medium);
        EXPECT_EQ(plan.step[meter::kMajor], c.major);
        EXPECT_EQ(plan.first, c.first);
        EXPECT_EQ(plan.last, c.last);
        EXPECT_EQ(plan.tickOn[meter::kFine], c.fineTick);
        EXPECT_EQ(plan.labelOn[meter::kFine], c.fineLabel);
        EXPECT_EQ(plan.tickOn[meter::kMedium], c.mediumTick);
        EXPECT_EQ(plan.labelOn[meter::kMedium], c.mediumLabel);
    }
}

TEST(MeterTicks, PowerFactorModeDropsFineAndMediumLabels)
{
    // The same range and width as the last row of the table above, where fine and medium labels
    // are both on, so only the flag can turn them off.
    const meter::TickPlan plan = meter::PlanTicks(0, 100, 2000, 8, true);
    EXPECT_FALSE(plan.labelOn[meter::kFine]);
    EXPECT_FALSE(plan.labelOn[meter::kMedium]);
    EXPECT_TRUE(plan.labelOn[meter::kMajor]);
}

// A shown span below 0.5 has no tick step of a whole tenth: it used to divide
// by zero or loop for ever.
TEST(MeterTicks, SpanBelowHalfAUnitHasNoMarks)
{
    for (double span : {0.4, 0.1, 0.001, 0.0})
        EXPECT_FALSE(meter::PlanTicks(2299.9, 2299.9 + span, 298, 8, false).marks) << span;
    EXPECT_TRUE(meter::PlanTicks(0, 0.5, 298, 8, false).marks);
    // The other extreme: 1e300 in tenths does not fit the 64-bit positions.
    EXPECT_FALSE(meter::PlanTicks(0, 1e300, 298, 8, false).marks);
}

// Conformance on 320 × 180 at 96 dpi: W = 298, pivot (160,164).
TEST(MeterDrawing, ScaleOfZeroTo230)
{
    RbUnit volt("Volt", "V", 1, 0);
    Meter m({0, 230});
    m.ctrl.SetUnit(&volt);
    ScreenDC dc;
    // 2 mm at the 96 pixels per inch of ScreenDC.
    EXPECT_EQ(m.ctrl.TickSpacingPixels(&dc), 8);
    m.ctrl.DrawScale(&dc, 8);
    EXPECT_EQ(m.ctrl.GetScaling().num, 298);
    // Labels are divided back by the display type: the medium step of 2500 tenths is 250 on the
    // shown scale of 0 to 2300 and reads 25. The fine ticks at every 5 V carry no text.
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"0", "25", "50", "75", "100", "125", "150", "175", "200", "225",
                                                   "230", "V"}));
    // The hub from 45 % to 55 % + 1 px of W around the pivot, then the unit at 5 % of the client.
    EXPECT_EQ(dc.Ops("Ellipse"), std::vector<std::string>{"Ellipse(145,149,176,180)"});
    EXPECT_EQ(indicators::testing::TextCall(dc, "V")->args, (std::vector<int>{16, 9}));
    // The major tick at 50 runs from the arc (radius 149) inwards by 10 %.
    const int angle = meter::ScaleAngle(5000, 0, 2300, kSweep);
    const CPoint outer = meter::PointAt({160, 164}, 149, angle);
    // The 10 % are taken from W, not from the radius: 149 - 29.8 leaves 119.
    const CPoint inner = meter::PointAt({160, 164}, 119, angle);
    const auto moves = dc.Ops();
    const std::string move = "MoveTo(" + std::to_string(outer.x) + "," + std::to_string(outer.y) + ")";
    const std::string line = "LineTo(" + std::to_string(inner.x) + "," + std::to_string(inner.y) + ")";
    bool found = false;
    // The two calls must be neighbours, because a LineTo starts wherever the call before it left
    // the pen.
    for (size_t i = 0; i + 1 < moves.size(); ++i) found |= moves[i] == move && moves[i + 1] == line;
    EXPECT_TRUE(found) << move << " " << line;
}

TEST(MeterDrawing, SpanBelowHalfAUnitStillDrawsTheScale)
{
    RbUnit volt("Volt", "V", 1, 0);
    // Scaled by ten the range is 2299.9 to 2300, a span of 0.1, for which PlanTicks sets no marks.
    // End texts, unit, hub and background have to appear all the same.
    Meter m({229.99, 230});
    m.ctrl.SetUnit(&volt);
    m.ctrl.SetEndTexts("lo", "hi");
    ScreenDC dc;
    m.ctrl.DrawScale(&dc, 8);
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"lo", "hi", "V"}));
    EXPECT_EQ(dc.Ops("Ellipse").size(), 1u);
    EXPECT_EQ(dc.Ops("FillRect").size(), 1u);
    Shown shown(&m.ctrl, 320, 180);
    EXPECT_EQ(PixelAt(shown.Render(), 300, 20), "#FFFFFA");
}

// A needle is one MoveTo and two LineTo calls: from a tail 23 pixels behind the pivot to radius
// 119 with a pen 3 wide, then on to the tip with a pen 1 wide. For 115 it stands upright, so x
// stays 160. For 400 it rests on the stop at 1000 instead of following the value.
TEST(MeterDrawing, NeedlePoints)
{
    const struct {
        float value;
        std::vector<std::string> ops;
    } cases[] = {
        {115, {"MoveTo(160,187)", "LineTo(160,46)", "LineTo(160,23)"}},
        {400, {"MoveTo(137,168)", "LineTo(277,144)", "LineTo(300,140)"}},
    };
    for (const auto& c : cases) {
        Meter m({0, 230}, VkValue(c.value, kMeterStamp));
        ScreenDC dc;
        m.ctrl.DrawNeedles(&dc);
        EXPECT_EQ(dc.Ops(), c.ops) << c.value;
        ASSERT_TRUE(dc.calls[1].pen.has_value());
        EXPECT_EQ(dc.calls[1].pen->width, 3);
        EXPECT_EQ(dc.calls[2].pen->width, 1);
        EXPECT_EQ(dc.calls[1].pen->color, RGB(0, 0, 255));
    }
}

// A power factor of 1 belongs in the middle of the dial, so the distance from 1 is what gets
// drawn. -0.9 becomes -0.1, which on a span of 2 is 0.1 / 2 * 1500 = 75 tenths left of 1800, hence
// 1875. The range 0.5 to 1 likewise becomes -0.5 to 0.5, and PowerFactorRangeFromShown turns it
// back.
TEST(MeterDrawing, PowerFactorValuesShowAsTheirComplement)
{
    const struct {
        float value;
        int angle;
    } cases[] = {{1.0f, 1800}, {-0.9f, 1875}, {0.0f, 2550}};  // 0, -0.1 and -1 on a -1..1 dial
    for (const auto& c : cases) {
        Meter m(ShownRangeFromPowerFactor({0, 1}), VkValue(c.value, kMeterStamp), 1);
        EXPECT_EQ(m.ctrl.GetDisplayType(), 4);
        ScreenDC dc;
        m.ctrl.DrawNeedles(&dc);
        // Stops here unless there are exactly three calls, since the next check indexes the second
        // one, which ends the thick part of the needle.
        ASSERT_EQ(dc.calls.size(), 3u);
        const CPoint tip = meter::PointAt({160, 164}, 119, c.angle);
        EXPECT_EQ(dc.calls[1].args, (std::vector<int>{tip.x, tip.y})) << c.value;
    }
    EXPECT_DOUBLE_EQ(ShownRangeFromPowerFactor({0.5, 1}).Min(), -0.5);
    EXPECT_DOUBLE_EQ(ShownRangeFromPowerFactor({0.5, 1}).Max(), 0.5);
    EXPECT_DOUBLE_EQ(PowerFactorRangeFromShown({-0.5, 0.5}).Min(), 0.5);
    EXPECT_DOUBLE_EQ(PowerFactorRangeFromShown({-0.5, 0.5}).Max(), 1);
}

// Pixels of the painted widget.
TEST(MeterPixels, NeedlesHubAndBackground)
{
    // 115 is the middle of the range, so the needle runs straight up through (160,100). The point
    // (150,170) lies on the hub, and (300,20) is plain background away from both.
    TnAnaCtrl ctrl({0, 230}, VkValue(115.0f, kMeterStamp), nullptr, 0);
    Shown shown(&ctrl, 320, 180);
    QImage image = shown.Render();
    EXPECT_EQ(PixelAt(image, 300, 20), "#FFFFFA");
    EXPECT_EQ(PixelAt(image, 160, 100), "#0000FF");
    EXPECT_EQ(PixelAt(image, 150, 170), "#000000");
    // Index 1 sets the minimum and 2 the maximum; each has a needle colour of its own and leaves
    // the blue needle of the value where it was.
    ctrl.SetValue(VkValue(0.0f, kMeterStamp), 1, 1);
    ctrl.SetValue(VkValue(230.0f, kMeterStamp), 2, 1);
    image = shown.Render();
    EXPECT_TRUE(HasColor(image, CRect(40, 120, 110, 140), "#00FF00"));   // minimum at the left end
    EXPECT_TRUE(HasColor(image, CRect(210, 120, 280, 140), "#FF0000"));  // maximum at the right end
    EXPECT_EQ(PixelAt(image, 160, 100), "#0000FF");
}

TEST(MeterPixels, ValueNeverSetDrawsNoNeedle)
{
    TnAnaCtrl ctrl({0, 230}, VkValue(), nullptr, 0);
    Shown shown(&ctrl, 320, 180);
    const QImage image = shown.Render();
    // Searches the whole client area, so a needle at any angle would be found.
    EXPECT_FALSE(HasColor(image, CRect(0, 0, 320, 180), "#0000FF"));
    EXPECT_EQ(PixelAt(image, 160, 100), "#FFFFFA");
}

}  // namespace

namespace {

// The dial of a power factor shows 1 in the middle (no text) and falls to 0
// at both ends; fine ticks only within a tenth of the middle.
TEST(MeterDrawing, PowerFactorLabelsAndFineTicks)
{
    TnAnaCtrl ctrl(ShownRangeFromPowerFactor({0, 1}), VkValue(1.0f, kMeterStamp), nullptr, 1);
    ctrl.SetRect(CRect(0, 0, 320, 180));
    ScreenDC dc;
    ctrl.DrawScale(&dc, 8);
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"0", "-0.2", "-0.4", "-0.6", "-0.8", "0.8", "0.6", "0.4", "0.2",
                                                   "0"}));
    int fineTicks = 0;
    // Fine ticks are told from the other lines by the colour of their pen.
    for (const auto& c : dc.calls)
        if (c.op == "LineTo" && c.pen && c.pen->color == RGB(64, 0, 0)) ++fineTicks;
    EXPECT_EQ(fineTicks, 8);
}

// The cached scale follows a change of colour and of size.
TEST(MeterPixels, ScaleRebuiltOnChanges)
{
    TnAnaCtrl ctrl({0, 230}, VkValue(), nullptr, 0);
    Shown shown(&ctrl, 320, 180);
    // The first rendering builds the cached scale, so the later ones fail if a change does not
    // discard it.
    EXPECT_EQ(PixelAt(shown.Render(), 300, 20), "#FFFFFA");
    ctrl.SetColor(0, RGB(200, 200, 200));
    EXPECT_EQ(PixelAt(shown.Render(), 300, 20), "#C8C8C8");
    ctrl.resize(400, 200);
    const QImage bigger = shown.Render();
    EXPECT_EQ(bigger.width(), 400);
    // x = 390 lies beyond the old width of 320, where a scale kept from before the resize could
    // not reach.
    EXPECT_EQ(PixelAt(bigger, 390, 20), "#C8C8C8");
}

// The pixel size of each scale text as the meter paints it at that size.
std::map<std::string, int> ScaleTextSizes(int width, int height)
{
    TnAnaCtrl ctrl({0, 230}, VkValue(), nullptr, 0);
    // Named end texts get entries of their own in the map, beside the numeric 0 that the caller
    // also looks for.
    ctrl.SetEndTexts("lo", "hi");
    Shown shown(&ctrl, width, height);
    indicators::testing::TextFontRecorder recorder(width, height);
    {
        // The block ends painting before the texts are read, and the DC goes before the painter it
        // draws with.
        QPainter painter(&recorder);
        QtPainterDC dc(&painter);
        ctrl.DrawScale(&dc, 8);
    }
    std::map<std::string, int> sizes;
    // A text painted more than once keeps the size of its last painting.
    for (const auto& text : recorder.Texts()) sizes[text.text] = text.pixelSize;
    return sizes;
}

// Scale texts grow with the dial but never below a readable size; the labels
// between the major ones are the smaller ones.
TEST(MeterText, ScaleTextsStayReadableAndGrowWithTheDial)
{
    // The limit follows the application font but is at least 9 pixels: a font of 20 pixels gives
    // 14, one of 10 gives 9 rather than 7.
    const int readable = std::max(9, qRound(QFontInfo(QGuiApplication::font()).pixelSize() * 0.7));
    for (const auto& [width, height] : {std::pair{120, 70}, std::pair{320, 180}, std::pair{480, 270}}) {
        const auto sizes = ScaleTextSizes(width, height);
        ASSERT_TRUE(sizes.count("0") && sizes.count("lo")) << width;
        for (const auto& [text, pixels] : sizes) EXPECT_GE(pixels, readable) << text << " at " << width;
    }
    const auto large = ScaleTextSizes(960, 540);
    // The dial must be wide enough for a medium step of 1250 tenths, labelled 12.5, between major
    // labels 25 apart. Narrower dials skip that label, and at() would throw without it.
    ASSERT_TRUE(large.count("12.5") && large.count("25"));
    EXPECT_GE(large.at("12.5"), 2 * readable);
    EXPECT_GT(large.at("25"), large.at("12.5"));
}

}  // namespace
