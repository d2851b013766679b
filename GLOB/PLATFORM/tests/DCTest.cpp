#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/testing/FakeDC.h"

#include <gtest/gtest.h>

#include <cstring>

using plat::testing::FakeDC;

// FakeDC: 10 units a character (also the average), 100 high; default stops every 80.
TEST(TabbedText, StopRules)
{
    struct Case {
        const char* text;
        std::vector<int> stops;
        int width;
    } const cases[] = {
        {"abc", {}, 30},
        {"a\tb", {}, 90},                // default stops every 8 average widths
        {"abcdefghi\tb", {}, 170},       // past the first default stop: the next one
        {"a\tb\tc", {30}, 70},           // one stop repeats at its distance
        {"a\tb\tc\td", {30, 50, 100}, 110},
        {"abc\tx", {30, 60}, 70},        // a stop at the current position is not right of it
        {"a\tb\tc\td\te", {30, 50, 100}, 130},  // beyond the last stop: one blank
        {"\t", {40, 90}, 40},
    };
    FakeDC dc;
    for (const Case& c : cases) {
        const CSize size = dc.GetTabbedTextExtent(c.text, static_cast<int>(c.stops.size()), c.stops.data());
        EXPECT_EQ(size, CSize(c.width, 100)) << c.text;
    }
}

TEST(TabbedText, OutputCountsStopsFromTheOrigin)
{
    FakeDC dc;
    const int stops[] = {50, 150, 300};
    const CSize size = dc.TabbedTextOut(100, 7, "a\tb\tc", 3, stops, 0);
    EXPECT_EQ(dc.Ops(), (std::vector<std::string>{"TextOut(100,7,a)", "TextOut(150,7,b)", "TextOut(300,7,c)"}));
    EXPECT_EQ(size, CSize(210, 100));
}

TEST(MapMode, LometricScalesAndTurnsTheYAxis)
{
    FakeDC dc;
    dc.SetPrintableArea(4800, 6000, 600);
    EXPECT_EQ(dc.SetMapMode(MM_LOMETRIC), MM_TEXT);
    EXPECT_EQ(dc.SetMapMode(7), 0);
    EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);

    CPoint p(254, 127);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(600, -300));
    dc.DPtoLP(&p);
    EXPECT_EQ(p, CPoint(254, 127));

    CRect r(0, 0, 4800, 6000);
    dc.DPtoLP(&r);
    EXPECT_EQ(r, CRect(0, 0, 2032, -2540));

    dc.SetMapMode(MM_TEXT);
    p = {254, 127};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(254, 127));
}

TEST(Geometry, IntersectionOfDisjointRectanglesIsEmpty)
{
    CRect r;
    EXPECT_TRUE(r.IntersectRect({0, 0, 100, 100}, {50, 20, 200, 80}));
    EXPECT_EQ(r, CRect(50, 20, 100, 80));
    EXPECT_FALSE(r.IntersectRect({0, 0, 100, 100}, {100, 0, 200, 100}));  // right edge exclusive
    EXPECT_EQ(r, CRect());
}

TEST(Font, FaceNameIsCutAt31Characters)
{
    LOGFONT lf;
    std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);
    CFont font;
    EXPECT_EQ(font.CreateFontIndirect(&lf), 1);
    EXPECT_EQ(std::strlen(font.GetLogFont().lfFaceName), 31u);
}

TEST(BitmapTable, LoadsByTheLowSixteenBits)
{
    ASSERT_TRUE(plat::RegisterBitmap(0x1234, 2, 1, {0xFF000000u, 0xFFFFFFFFu}));
    EXPECT_FALSE(plat::RegisterBitmap(0x1235, 2, 2, {1u}));  // pixel count does not fit

    CBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadBitmap(0x70001234));
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Pixels()[1], 0xFFFFFFFFu);

    EXPECT_FALSE(bitmap.LoadBitmap(0x1235));
    EXPECT_TRUE(bitmap.IsEmpty());
    plat::UnregisterBitmap(0x1234);
}
