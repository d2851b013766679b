/*
 * Draws on small white images through a QtPainterDC and compares single pixels or whole rows with
 * the expected result. Each test passes its drawing calls to Paint as a lambda and inspects the
 * image after Paint has returned. Together the tests pin down which edge pixels lines and shapes
 * cover, how pens and brushes colour them, and how areas are copied and inverted.
 */
#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/gdi/Pen.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

QImage White(int w = 20, int h = 20)
{
    // This format reads back with alpha 0xFF in each pixel, so the opaque colour constants can be
    // compared directly.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Paints on the image through a surface.
template <class Draw>
void Paint(QImage& image, Draw draw)
{
    // The painter ends when this function returns, which lets the caller read the image or open
    // another painter on it; an image takes one active painter at a time.
    QPainter painter(&image);
    QtPainterDC dc(&painter);
    draw(dc);
}

// The pixels of one row from x0 to x1 as "#" (not white) and "." (white).
std::string Row(const QImage& image, int y, int x0, int x1)
{
    std::string row;
    for (int x = x0; x <= x1; ++x) row += image.pixel(x, y) == kWhite ? '.' : '#';
    return row;
}

}  // namespace

TEST(QtPainterDCShapes, LineLeavesOutItsEndPoint)
{
    QImage image = White();
    // From 2 to 8 the line covers x = 2 to 7, six pixels. Drawn leftwards from 8 to 2 it covers 8
    // down to 3, so the pixel left out depends on the direction.
    Paint(image, [](CDC& dc) {
        dc.MoveTo(2, 5);
        dc.LineTo(8, 5);
        dc.MoveTo(2, 7);
        dc.LineTo(3, 7);  // one pixel
        dc.MoveTo(8, 9);
        dc.LineTo(2, 9);  // leftwards
    });
    EXPECT_EQ(Row(image, 5, 0, 10), "..######...");
    EXPECT_EQ(Row(image, 7, 0, 10), "..#........");
    EXPECT_EQ(Row(image, 9, 0, 10), "...######..");
}

TEST(QtPainterDCShapes, PenColourAndDottedStyle)
{
    QImage image = White();
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    Paint(image, [&](CDC& dc) {
        dc.SelectObject(&red);
        dc.MoveTo(0, 1);
        dc.LineTo(5, 1);
        dc.SelectObject(&dotted);
        dc.MoveTo(0, 3);
        dc.LineTo(10, 3);
    });
    EXPECT_EQ(image.pixel(0, 1), kRed);
    // Dots fall on x = 0, 2, 4, 6 and 8; 9 is a gap and 10 is the end point.
    EXPECT_EQ(Row(image, 3, 0, 10), "#.#.#.#.#..");
}

// The outline lies inside the box, the right and bottom edge left out; the
// inside takes the brush, or stays with the null brush.
TEST(QtPainterDCShapes, RectangleOutlineAndFill)
{
    QImage image = White();
    CBrush red(RGB(255, 0, 0));
    CBrush none;
    none.CreateStockObject(NULL_BRUSH);
    Paint(image, [&](CDC& dc) {
        dc.SelectObject(&red);
        // Covers columns 2 to 6 and rows 2 to 5, so row 6 and column 7 must stay white.
        dc.Rectangle(2, 2, 7, 6);
        dc.SelectObject(&none);
        dc.Rectangle(10, 2, 15, 6);
    });
    EXPECT_EQ(Row(image, 2, 0, 8), "..#####..");
    EXPECT_EQ(Row(image, 6, 0, 8), ".........");
    EXPECT_EQ(image.pixel(6, 4), kBlack);
    EXPECT_EQ(image.pixel(7, 4), kWhite);
    EXPECT_EQ(image.pixel(4, 4), kRed);
    EXPECT_EQ(image.pixel(12, 4), kWhite);
    EXPECT_EQ(image.pixel(10, 4), kBlack);
}

TEST(QtPainterDCShapes, EllipseFillsItsBox)
{
    QImage image = White();
    CBrush red(RGB(255, 0, 0));
    Paint(image, [&](CDC& dc) {
        dc.SelectObject(&red);
        dc.Ellipse(0, 0, 20, 20);
    });
    EXPECT_EQ(image.pixel(10, 10), kRed);
    EXPECT_EQ(image.pixel(0, 0), kWhite);
    EXPECT_NE(image.pixel(10, 0), kWhite);  // the outline touches the box
    EXPECT_NE(image.pixel(10, 18), kWhite);
    EXPECT_EQ(image.pixel(10, 19), kWhite);  // but not the left-out edge
    EXPECT_EQ(image.pixel(19, 10), kWhite);
}

TEST(QtPainterDCShapes, FillInvertAndBlit)
{
    QImage memory = White(10, 10);
    CBrush red(RGB(255, 0, 0));
    // Columns 0 to 4 of the source become red and 5 to 9 stay white, so each blit can be checked
    // on both halves.
    Paint(memory, [&](CDC& dc) { dc.FillRect(CRect(0, 0, 5, 10), &red); });
    QImage screen = White();
    {
        QPainter memoryPainter(&memory);
        QtPainterDC source(&memoryPainter);
        Paint(screen, [&](CDC& dc) {
            EXPECT_TRUE(dc.BitBlt(10, 0, 10, 10, &source, 0, 0, SRCCOPY));
            // Screen pixel (2, 15) meets source pixel (2, 5): 0xFFFFFF XOR 0xFF0000 gives
            // 0x00FFFF.
            EXPECT_TRUE(dc.BitBlt(0, 10, 10, 10, &source, 0, 0, SRCINVERT));
            EXPECT_FALSE(dc.BitBlt(0, 0, 1, 1, &source, 0, 0, 0x00EE0086));
            // Inverts pixels 0 and 1 in each direction; (2, 2) lies just outside.
            dc.InvertRect(CRect(0, 0, 2, 2));
        });
    }
    EXPECT_EQ(screen.pixel(12, 5), kRed);
    EXPECT_EQ(screen.pixel(17, 5), kWhite);
    EXPECT_EQ(screen.pixel(2, 15), 0xFF00FFFF);  // white XOR red
    EXPECT_EQ(screen.pixel(7, 15), kBlack);      // white XOR white
    EXPECT_EQ(screen.pixel(1, 1), kBlack);
    EXPECT_EQ(screen.pixel(2, 2), kWhite);
}
