/*
 * Checks the 3D frame an element draws around itself, first by the pixels it leaves on an image
 * and then by the calls it makes on a recording surface. Draw3DFrame returns the rectangle left
 * inside the frame. The sign of the border width decides about the black outer line, and the
 * second argument of SetBorder swaps the light and dark sides.
 */
#include "KORPROJECT/displays/DsplElem.h"
#include "KORPROJECT/displays/tests/DisplayTestSupport.h"
#include "PLATFORM/testing/FakeDC.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using displays::testing::PixelAt;

constexpr const char* kBlack = "#000000";
constexpr const char* kGrey = "#808080";
constexpr const char* kWhite = "#FFFFFF";

// A 100 × 50 element's frame drawn on an image of another colour.
QImage Frame(int border, int sunken, CRect* inner)
{
    DsplElem elem;
    elem.SetRect(CRect(0, 0, 100, 50));
    elem.SetBorder(border, sunken);
    QImage image(100, 50, QImage::Format_RGB32);
    // None of the frame's colours, so a pixel that still has it was not drawn on.
    image.fill(QColor(0x12, 0x34, 0x56));
    QPainter painter(&image);
    QtPainterDC dc(&painter);
    *inner = elem.Draw3DFrame(&dc);
    return image;
}

// The outer ring is black and the two rings inside it form the bevel, grey at left and top, white
// at right and bottom. Pixel 50,3 is the first one inside and keeps the fill.
TEST(Draw3DFrame, SunkenBorderOfThree)
{
    CRect inner;
    const QImage image = Frame(3, 1, &inner);
    EXPECT_EQ(inner, CRect(3, 3, 97, 47));
    const struct {
        int x, y;
        const char* color;
    } pixels[] = {
        {0, 0, kBlack},   {99, 10, kBlack}, {50, 49, kBlack}, {1, 10, kGrey},   {50, 1, kGrey},
        {1, 48, kGrey},   {98, 10, kWhite}, {97, 10, kWhite}, {50, 48, kWhite}, {2, 10, kGrey},
        {50, 3, "#123456"},
    };
    for (const auto& p : pixels) EXPECT_EQ(PixelAt(image, p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST(Draw3DFrame, RaisedSwapsTheBevelAndNegativeDropsTheBlackLine)
{
    CRect inner;
    QImage image = Frame(3, 0, &inner);
    EXPECT_EQ(PixelAt(image, 1, 10), kWhite);
    EXPECT_EQ(PixelAt(image, 98, 10), kGrey);
    // The size counts without its sign, so the inner rectangle is the same as for 3; only the
    // black line is missing. A width of 0 further down draws nothing and returns the whole
    // rectangle.
    image = Frame(-3, 1, &inner);
    EXPECT_EQ(inner, CRect(3, 3, 97, 47));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_NE(PixelAt(image, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(PixelAt(image, 1, 10), kGrey);
    image = Frame(0, 1, &inner);
    EXPECT_EQ(inner, CRect(0, 0, 100, 50));
    EXPECT_EQ(PixelAt(image, 0, 0), "#123456");
    image = Frame(1, 1, &inner);
    EXPECT_EQ(inner, CRect(1, 1, 99, 49));
}

// The same frame as calls: pen colours with each line, the previous pen and
// brush selected back at the end.
TEST(Draw3DFrame, CallsOnTheRecordingSurface)
{
    DsplElem elem;
    elem.SetRect(CRect(0, 0, 100, 50));
    elem.SetBorder(3, 1);
    plat::testing::FakeDC dc;
    EXPECT_EQ(elem.Draw3DFrame(&dc), CRect(3, 3, 97, 47));
    std::vector<std::string> calls;
    for (const auto& call : dc.calls) {
        char color[8];
        std::snprintf(color, sizeof color, "#%06X", call.pen ? call.pen->color : 0xFFFFFFFFu);
        calls.push_back(call.Str() + " " + color + (call.brush && call.brush->null ? " hollow" : ""));
    }
    // Each bevel ring is one path from the top right corner down, left, up and back. The pen
    // changes at the bottom left, so that corner ends up grey, as pixel 1,48 does in the image
    // test. The second ring lies one pixel further in.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "Rectangle(0,0,100,50) #000000 hollow",
                         "MoveTo(98,1) #FFFFFF hollow", "LineTo(98,48) #FFFFFF hollow",
                         "LineTo(1,48) #FFFFFF hollow", "LineTo(1,1) #808080 hollow",
                         "LineTo(98,1) #808080 hollow",
                         "MoveTo(97,2) #FFFFFF hollow", "LineTo(97,47) #FFFFFF hollow",
                         "LineTo(2,47) #FFFFFF hollow", "LineTo(2,2) #808080 hollow",
                         "LineTo(97,2) #808080 hollow",
                     }));
    // The surface started without a pen or brush, so null is the previous state that has to come
    // back.
    EXPECT_EQ(dc.GetCurrentPen(), nullptr);
    EXPECT_EQ(dc.GetCurrentBrush(), nullptr);
}

}  // namespace
