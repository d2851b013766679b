/*
 * Tests the text indicators: title, value display, energy counter and button. Most tests feed a
 * control with values, draw it on a ScreenDC and compare the recorded texts in drawing order, so a
 * changed order of lines fails as well as a wrong number. The button is also checked by its pixels
 * and by its effect on a counter in the same composite. Number formats depend on separators that
 * the fixture sets before each test and sets back afterwards.
 */
#include "KORPROJECT/displays/DsplCpst.h"
#include "KORPROJECT/indicators/TextCtrl.h"
#include "KORPROJECT/indicators/TextLayout.h"
#include "KORPROJECT/indicators/TnButCtrl.h"
#include "KORPROJECT/indicators/TnEnergyValCtrl.h"
#include "KORPROJECT/indicators/TnTxtValCtrl.h"
#include "KORPROJECT/indicators/tests/IndicatorTestSupport.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using indicators::testing::PixelAt;
using indicators::testing::ScreenDC;
using indicators::testing::Shown;
using indicators::testing::TextCall;
using indicators::testing::Texts;
using Strings = std::vector<std::string>;

const VkTime kFirst(2026, 12, 12, 9, 30, 5, 0);
const VkTime kSecond(2026, 12, 12, 9, 45, 0, 0);
// \xE4 is a single Latin-1 byte, and the controls' captions are compared byte by byte.
const std::string kCount = "Z\xE4hlwert:";
const std::string kCountStart = "Beginn der Z\xE4hlung:";
// What an energy counter draws before its first value: captions without numbers, units or dates.
const Strings kEnergyCaptions{"Letzter Wert:", "Datum:", "Zeit:", kCount, kCountStart, "Datum:", "Zeit:"};

class TextControls : public ::testing::Test {
protected:
    // Decimal comma and thousands point, so 1234.5 reads 1.234,5 in the expected texts. The
    // setting outlives the control under test, which is why TearDown sets the point and comma
    // again.
    void SetUp() override { vasko32::SetSystemSeparators(",", "."); }
    void TearDown() override { vasko32::SetSystemSeparators(".", ","); }
    RbUnit m_kwh{"Kilowattstunden", "kWh", 1, 0};
};

template <typename Control>
Strings Paint(Control& ctrl)
{
    ScreenDC dc;
    ctrl.Draw(&dc);
    return Texts(dc);
}

TEST(TextLayout, BisectionFindsTheLargestFittingHeight)
{
    // Limits below 1 and above 128 show the clamping at both ends. The largest height is tried
    // first, and halving the remaining range takes about seven more tries, so a linear search
    // would exceed the nine allowed.
    for (int limit : {-5, 0, 1, 2, 3, 50, 64, 127, 128, 500}) {
        std::vector<int> tries;
        const int height = indicators::FitFontHeight([&](int h) {
            tries.push_back(h);
            return h <= limit;
        });
        EXPECT_EQ(height, std::clamp(limit, 1, 128)) << limit;  // nothing fits: height 1
        EXPECT_EQ(tries.front(), 128);
        EXPECT_LE(*std::max_element(tries.begin(), tries.end()), 128);
        EXPECT_LE(tries.size(), 9u) << limit;
    }
}

TEST(TextLayout, LinePositions)
{
    const indicators::EnergyColumns energy = indicators::EnergyColumnsOf(CRect(0, 0, 200, 200));
    EXPECT_EQ((std::vector<int>{energy.caption, energy.value, energy.date, energy.unit}),
              (std::vector<int>{10, 20, 90, 150}));
    const indicators::ValueLayout value = indicators::ValueLayoutOf(CRect(0, 0, 200, 100));
    EXPECT_EQ((std::vector<int>{value.caption, value.date, value.numberRight, value.unit, value.numberBottom}),
              (std::vector<int>{10, 90, 150, 160, 95}));
    EXPECT_EQ(value.lines, (std::array<int, 5>{10, 25, 45, 60, 75}));
    // Each step between lines is cut to whole pixels before it is added: for a height of 19, 15 %
    // is 2.85 and counts 2, and 20 % is 3.8 and counts 3. The last line thus ends up 9 pixels
    // down, where 75 % taken at once would give 14.
    const indicators::ValueLayout odd = indicators::ValueLayoutOf(CRect(5, 7, 38, 26));  // 33 × 19
    EXPECT_EQ(odd.lines, (std::array<int, 5>{7 + 0 + 0, 7 + 2, 7 + 2 + 3, 7 + 2 + 3 + 2, 7 + 2 + 3 + 2 + 2}));
}

TEST_F(TextControls, EnergyCountsWithoutAReset)
{
    TnEnergyValCtrl ctrl({0, 100}, VkValue(), &m_kwh);
    ctrl.SetRect(CRect(0, 0, 200, 200));
    EXPECT_EQ(Paint(ctrl), kEnergyCaptions);
    ctrl.AddValue(VkValue(1.5f, kFirst), 0, 1);
    ctrl.AddValue(VkValue(2.25f, kSecond), 0, 1);
    ScreenDC dc;
    ctrl.Draw(&dc);
    // The counter shows the sum 1.5 + 2.25 = 3.75 beside the last value 2.25. Both time lines
    // expect the stamp of the second value.
    EXPECT_EQ(Texts(dc), (Strings{"Letzter Wert:", "2,25", "kWh", "Datum:", "12.12.2026", "Zeit:", "09:45:00", kCount,
                                  "3,75", "kWh", kCountStart, "Datum:", "12.12.2026", "Zeit:", "09:45:00"}));
    // Lines at 5, 15 ... 90 % of W = 194 below the top offset 3.
    const struct {
        std::string text;
        int x, y;
    } at[] = {{"Letzter Wert:", 10, 13}, {"2,25", 20, 32}, {"kWh", 150, 32}, {"3,75", 20, 119},
              {"09:45:00", 90, 71},      {kCountStart, 10, 139}};
    // Positions are rounded: 35 % of 194 is 67.9, and with the offset 3 the line at 70.9 goes to
    // 71.
    for (const auto& a : at) EXPECT_EQ(TextCall(dc, a.text)->args, (std::vector<int>{a.x, a.y})) << a.text;
    EXPECT_EQ(dc.Ops("InvertRect").size(), 0u);
}

TEST_F(TextControls, EnergyResetShowsZeroAndAwaitsTheStart)
{
    TnEnergyValCtrl ctrl({0, 100}, VkValue(), &m_kwh);
    ctrl.SetRect(CRect(0, 0, 200, 200));
    ctrl.AddValue(VkValue(1.5f, kFirst), 0, 1);
    Paint(ctrl);
    // The reset clears the sum and the start of counting but keeps the last value with its stamp.
    // The start lines stay empty until the next value supplies its time.
    ctrl.ResetValues();
    EXPECT_EQ(Paint(ctrl), (Strings{"Letzter Wert:", "1,50", "kWh", "Datum:", "12.12.2026", "Zeit:", "09:30:05",
                                    kCount, "0,00", "kWh", kCountStart, "Datum:", "Zeit:"}));
    ctrl.AddValue(VkValue(2.0f, kSecond), 0, 1);
    const Strings texts = Paint(ctrl);
    EXPECT_EQ(Strings(texts.end() - 5, texts.end()), (Strings{kCountStart, "Datum:", "12.12.2026", "Zeit:", "09:45:00"}));
    // Index 3 is refused with 0.
    EXPECT_EQ(ctrl.AddValue(VkValue(1.0f, kSecond), 3, 1), 0);
}

// A float sum stops growing by 0.001 near 100000.
TEST_F(TextControls, EnergySumKeepsSmallValues)
{
    TnEnergyValCtrl ctrl({0, 100}, VkValue(), nullptr);
    ctrl.SetRect(CRect(0, 0, 200, 200));
    ctrl.AddValue(VkValue(100000.0f, kFirst), 0, 0);
    // Near 100000 neighbouring floats are about 0.008 apart, so each 0.001 would be rounded away.
    // The thousand additions must together show as 1.
    for (int i = 0; i < 1000; ++i) ctrl.AddValue(VkValue(0.001f, kFirst), 0, 0);
    const Strings texts = Paint(ctrl);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "100.001,00"), texts.end());
}

TEST_F(TextControls, ValueDisplayShowsMinAndMaxOnlyWithTimestamps)
{
    TnTxtValCtrl ctrl({0, 100}, VkValue(), &m_kwh, 3);
    ctrl.SetRect(CRect(0, 0, 200, 100));
    // Without a value the mean still reads zero, with the three decimals given as the last
    // constructor argument, while date and time stay empty.
    EXPECT_EQ(Paint(ctrl), (Strings{"Datum:", "Zeit:", "Mittel:", "0,000", "kWh"}));
    ctrl.SetValue(VkValue(1234.5f, kFirst), 0, 1);
    EXPECT_EQ(Paint(ctrl), (Strings{"Datum:", "12.12.2026", "Zeit:", "09:30:05", "Mittel:", "1.234,500", "kWh"}));
    // Index 1 is the minimum and 2 the maximum; their lines appear only once they have a stamped
    // value.
    ctrl.SetValue(VkValue(1.25f, kFirst), 1, 1);
    ctrl.SetValue(VkValue(2.0f, kFirst), 2, 1);
    ScreenDC dc;
    ctrl.Draw(&dc);
    EXPECT_EQ(Texts(dc), (Strings{"Datum:", "12.12.2026", "Zeit:", "09:30:05", "Min:", "1,250", "kWh", "Mittel:",
                                  "1.234,500", "kWh", "Max:", "2,000", "kWh"}));
    // The number is right-aligned in a box from the date column at 90 to numberRight at 150, so
    // its digits end at the same place whatever their count.
    EXPECT_EQ(TextCall(dc, "1,250")->Str(), "DrawText(90,45,150,95," + std::to_string(DT_RIGHT | DT_NOCLIP) + ",1,250)");
    EXPECT_EQ(TextCall(dc, "Max:")->args, (std::vector<int>{10, 75}));
    TnTxtValCtrl twoDecimals({0, 100}, VkValue(), nullptr, 2);
    twoDecimals.SetRect(CRect(0, 0, 200, 100));
    EXPECT_EQ(Paint(twoDecimals)[3], "0,00");
}

TEST_F(TextControls, HighlightInvertsTitleOnEveryPaintAndValueDisplayOnce)
{
    // Every call draws on a new DC, so the result counts the inversions of one paint.
    auto inverts = [](auto& ctrl) {
        ScreenDC dc;
        ctrl.Draw(&dc);
        return dc.Ops("InvertRect").size();
    };
    TextCtrl title("Spannung L1");
    title.SetRect(CRect(0, 0, 200, 40));
    title.SetHighlight(1);
    EXPECT_EQ(inverts(title), 1u);
    EXPECT_EQ(inverts(title), 1u);
    title.SetHighlight(0);
    EXPECT_EQ(inverts(title), 0u);
    TnTxtValCtrl value({0, 1}, VkValue(), nullptr, 2);
    value.SetRect(CRect(0, 0, 200, 100));
    value.SetHighlight(1);
    EXPECT_EQ(inverts(value), 1u);
    EXPECT_EQ(inverts(value), 0u);
    TnEnergyValCtrl energy({0, 1}, VkValue(), nullptr);
    energy.SetRect(CRect(0, 0, 200, 200));
    energy.SetHighlight(1);
    EXPECT_EQ(inverts(energy), 1u);
}

// The fake's text size does not depend on the font height, so the search ends at either 128 or 1.
// An element 10 high is already too low for a text of 10.
TEST_F(TextControls, TitleFontFillsTheElementOrFallsToOne)
{
    const struct {
        int width, height, font;
    } cases[] = {{200, 40, 128}, {50, 40, 1}, {200, 10, 1}};  // the fake's texts are 66 × 10
    for (const auto& c : cases) {
        TextCtrl title("Spannung L1");
        title.SetRect(CRect(0, 0, c.width, c.height));
        ScreenDC dc;
        title.Draw(&dc);
        const auto* call = TextCall(dc, "Spannung L1");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->logFont->lfHeight, c.font) << c.width << "x" << c.height;
        EXPECT_EQ(call->args, (std::vector<int>{0, 0, c.width, c.height,
                                                static_cast<int>(DT_CENTER | DT_VCENTER | DT_SINGLELINE)}));
        EXPECT_STREQ(call->logFont->lfFaceName, "Arial");
    }
}

// Delivers the event straight to the target, so a position outside it arrives too, as it would
// while the mouse is grabbed.
void Click(QWidget* target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(TextControls, ButtonSinksAndRisesAlsoWhenReleasedOutside)
{
    // The literal is split because the c after \xFC is a hex digit and would be read as part of
    // the escape.
    TnButCtrl button("Zur\xFC" "cksetzen");
    Shown shown(&button, 100, 30);
    // (1,10) lies on the left edge, which is light while the button is raised and dark while it is
    // pressed.
    EXPECT_EQ(PixelAt(shown.Render(), 1, 10), "#FFFFFF");  // raised
    Click(&button, QEvent::MouseButtonPress, {50, 15});
    EXPECT_EQ(PixelAt(shown.Render(), 1, 10), "#808080");  // sunken
    Click(&button, QEvent::MouseButtonRelease, {500, 300});
    EXPECT_EQ(PixelAt(shown.Render(), 1, 10), "#FFFFFF");
    ScreenDC dc;
    button.Draw(&dc);
    EXPECT_EQ(dc.Ops("TextOut"), Strings{"TextOut(14,10,Zur\xFC" "cksetzen)"});  // centred: (100 - 72) / 2, (30 - 10) / 2
}

TEST_F(TextControls, ButtonResetsItsParentsCounter)
{
    TnEnergyValCtrl energy({0, 100}, VkValue(), &m_kwh);
    TnButCtrl button("Zur\xFC" "cksetzen");
    // Declared after the two controls, so it is destroyed before them.
    DsplCpst indicator;
    indicator.AddDspl(&energy, "energy", CRect(0, 0, 1000, 800));
    indicator.AddDspl(&button, "button", CRect(0, 800, 1000, 1000));
    energy.SetRect(CRect(0, 0, 200, 200));
    energy.AddValue(VkValue(1.5f, kFirst), 0, 0);
    Paint(energy);
    // Press and release together trigger the reset, which reaches the counter through the
    // composite that holds both.
    Click(&button, QEvent::MouseButtonPress, {5, 5});
    Click(&button, QEvent::MouseButtonRelease, {5, 5});
    const Strings texts = Paint(energy);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "0,00"), texts.end());
    // The list ends with bare captions, so the start time was cleared along with the sum.
    EXPECT_EQ(Strings(texts.end() - 3, texts.end()), (Strings{kCountStart, "Datum:", "Zeit:"}));
}

}  // namespace
