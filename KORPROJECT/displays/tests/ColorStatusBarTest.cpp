#include "KORPROJECT/displays/ColorStatusBar.h"
#include "KORPROJECT/displays/SysColors.h"
#include "KORPROJECT/displays/tests/DisplayTestSupport.h"

#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

using displays::testing::PixelAt;

constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
constexpr const char* kFace = "#C0C0C0";
constexpr const char* kShadow = "#808080";
constexpr const char* kHighlight = "#FFFFFF";

// A bar of four 60-pixel panes, the last stretching; the first three have
// descriptions, all with red own background and blue text.
class ColorStatusBarTest : public ::testing::Test {
protected:
    ColorStatusBarTest()
    {
        displays::testing::SetTestPalette();
        const uint32_t ids[] = {1, 2, 3, 4};
        bar.SetIndicators(ids, 4);
        for (int i = 0; i < 4; ++i) {
            bar.SetPaneInfo(i, ids[i], i == 3 ? SBPS_STRETCH : SBPS_NORMAL, 60);
            bar.SetPaneText(i, "");
        }
        for (int i = 0; i < 3; ++i)
            bar.AddPaneDescription(std::make_unique<CStatusPaneInfo>(kRed, kBlue, nullptr, true, false));
        bar.resize(300, 24);
    }

    CRect Item(int i) const
    {
        CRect r;
        bar.GetItemRect(i, &r);
        return r;
    }
    QImage Picture() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The colours inside a pane's content rectangle.
    std::set<std::string> ColoursIn(const QImage& image, int pane)
    {
        const CRect r = Item(pane);
        std::set<std::string> colours;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x) colours.insert(PixelAt(image, x, y));
        return colours;
    }

    CColorStatusBar bar;
};

TEST_F(ColorStatusBarTest, PanesLeftToRightAndTheStretchPaneTakesTheRest)
{
    EXPECT_EQ(Item(0), CRect(2, 2, 62, 23));
    EXPECT_EQ(Item(1), CRect(64, 2, 124, 23));
    EXPECT_EQ(Item(3), CRect(188, 2, 298, 23));
    EXPECT_EQ(Item(4), CRect());
    EXPECT_EQ(bar.GetPaneDescription(3), nullptr);
    EXPECT_EQ(bar.GetPaneDescription(-1), nullptr);
}

// Sunken frame without SBPS_NOBORDERS (SBPS_POPOUT alone too), raised with
// both, none with SBPS_NOBORDERS alone; inside the own background.
TEST_F(ColorStatusBarTest, FrameByStyleAndOwnBackground)
{
    bar.SetPaneInfo(0, 1, SBPS_POPOUT, 60);
    bar.SetPaneInfo(1, 2, SBPS_NOBORDERS | SBPS_POPOUT, 60);
    bar.SetPaneInfo(2, 3, SBPS_NOBORDERS, 60);
    const QImage image = Picture();
    EXPECT_EQ(PixelAt(image, 0, 0), kFace);
    const struct {
        int pane;
        const char *topLeft, *bottomRight;
    } rows[] = {{0, kShadow, kHighlight}, {1, kHighlight, kShadow}, {2, kFace, kFace}};
    for (const auto& row : rows) {
        const CRect r = Item(row.pane);
        EXPECT_EQ(PixelAt(image, r.left, r.top + 5), row.topLeft) << row.pane;
        EXPECT_EQ(PixelAt(image, r.left + 5, r.top), row.topLeft) << row.pane;
        EXPECT_EQ(PixelAt(image, r.right - 1, r.top + 5), row.bottomRight) << row.pane;
        EXPECT_EQ(PixelAt(image, r.left + 5, r.bottom - 1), row.bottomRight) << row.pane;
        EXPECT_EQ(ColoursIn(image, row.pane), (std::set<std::string>{"#FF0000"})) << row.pane;
    }
    // A pane without description shows only the bar's background.
    const CRect last = Item(3);
    EXPECT_EQ(PixelAt(image, last.left, last.top + 5), kFace);
}

// Disabled panes draw grey text whatever their text colour; the pane without
// own background takes the face colour.
TEST_F(ColorStatusBarTest, DisabledTextIsGrey)
{
    bar.SetPaneText(0, "WWWW");
    bar.SetPaneText(1, "WWWW");
    bar.SetPaneInfo(1, 2, SBPS_DISABLED, 60);
    bar.SetPaneTextAndColors(2, "WWWW", nullptr);
    auto plain = std::make_unique<CStatusPaneInfo>(kRed, kBlue, nullptr, false, true);
    bar.AddPaneDescription(std::move(plain));
    bar.SetPaneText(3, "WWWW");
    const QImage image = Picture();
    EXPECT_TRUE(ColoursIn(image, 0).count("#0000FF"));
    EXPECT_TRUE(ColoursIn(image, 1).count(kShadow));
    EXPECT_FALSE(ColoursIn(image, 1).count("#0000FF"));
    EXPECT_EQ(ColoursIn(image, 2), (std::set<std::string>{"#D4D0C8", "#000000"}));  // menu colours
    EXPECT_TRUE(ColoursIn(image, 3).count(kFace));
    EXPECT_FALSE(ColoursIn(image, 3).count("#FF0000"));
}

// The timer runs while a pane set through SetPaneColors runs its text, and
// stops with the window.
TEST_F(ColorStatusBarTest, TimerFollowsRunningTextAndStopsWithTheWindow)
{
    bar.SetPaneColors(7, nullptr);  // ignored
    EXPECT_FALSE(bar.IsTimerRunning());
    CStatusPaneInfo* pane = bar.GetPaneDescription(0);
    pane->SetRunHorizontally(true);
    bar.SetPaneTextAndColors(0, "Lauftext", nullptr);
    EXPECT_TRUE(bar.IsTimerRunning());
    EXPECT_EQ(pane->GetBackground(), GetSysColor(COLOR_MENU));
    Picture();
    Picture();
    EXPECT_EQ(pane->GetTextOffset(), CPoint(-2, 0));
    pane->SetRunHorizontally(false);
    bar.SetPaneColors(0, nullptr);
    EXPECT_FALSE(bar.IsTimerRunning());
    pane->SetRunVertically(true);
    bar.SetPaneColors(0, nullptr);
    EXPECT_TRUE(bar.IsTimerRunning());
    EXPECT_TRUE(bar.DestroyWindow());
    EXPECT_FALSE(bar.IsTimerRunning());
}

// Running text that has left the pane enters again from the other side.
TEST_F(ColorStatusBarTest, RunningTextWrapsAround)
{
    CStatusPaneInfo* pane = bar.GetPaneDescription(0);
    pane->SetRunHorizontally(true);
    pane->SetRunVertically(true);
    const CRect r = Item(0);
    pane->SetTextOffset(CPoint(-(r.Width() - 2) - 1, -(r.Height() - 2)));
    Picture();
    EXPECT_EQ(pane->GetTextOffset(), CPoint(r.Width() - 2, r.Height() - 2));
}

// Colours and font come from the description given; the font moves to the pane.
TEST_F(ColorStatusBarTest, SetPaneColorsTakesTheFont)
{
    auto font = std::make_unique<CFont>();
    LOGFONT lf;
    lf.lfHeight = -12;
    font->CreateFontIndirect(&lf);
    CFont* raw = font.get();
    CStatusPaneInfo given(kBlue, kRed, std::move(font), false, false);
    bar.SetPaneColors(1, &given);
    const CStatusPaneInfo* pane = bar.GetPaneDescription(1);
    EXPECT_EQ(pane->GetBackground(), kBlue);
    EXPECT_EQ(pane->GetTextColor(), kRed);
    EXPECT_EQ(pane->GetFont(), raw);
    EXPECT_EQ(given.GetFont(), nullptr);
}

// The bar's small dialog font comes out at least as large as the bar's own
// font, whatever the bar's size: the height of the inked rows of a text with
// umlauts and descenders is at least the font's pixel size.
TEST_F(ColorStatusBarTest, TextIsReadableAtAnySize)
{
    const int fontPixels = QFontInfo(bar.font()).pixelSize();
    for (const auto& [width, height] : {std::pair{300, 24}, std::pair{1200, 40}}) {
        bar.resize(width, height);
        bar.SetPaneInfo(0, 1, SBPS_NORMAL, width / 2);
        bar.SetPaneText(0, "Daten\xFC" "bertragung l\xE4uft nicht!");
        const QImage image = Picture();
        const CRect r = Item(0);
        int top = r.bottom, bottom = r.top;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (PixelAt(image, x, y) == "#0000FF") {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(bottom - top + 1, fontPixels) << width;
    }
}

}  // namespace
