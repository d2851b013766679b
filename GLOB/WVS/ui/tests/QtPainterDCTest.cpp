#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A white 200 × 200 image at 254 pixels per inch: one pixel per 0.1 mm.
QImage WhitePage()
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    return image;
}

bool Dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

}  // namespace

TEST(QtPainterDC, MapsLometricOntoDevicePixels)
{
    QImage image = WhitePage();
    {
        QPainter painter(&image);
        QtPainterDC dc(&painter);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 200);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 254);
        dc.SetMapMode(MM_LOMETRIC);
        dc.MoveTo(0, -100);
        dc.LineTo(199, -100);
        painter.fillRect(0, 150, 200, 50, Qt::black);
        dc.FillRect(CRect(10, -160, 50, -190));
    }
    EXPECT_TRUE(Dark(image, 100, 100));  // the line, 10 mm down
    EXPECT_FALSE(Dark(image, 100, 90));
    EXPECT_FALSE(Dark(image, 30, 170));  // filled white
    EXPECT_TRUE(Dark(image, 60, 170));
}

// Text is placed by the top-left of its cell and grows down the page, with
// heights in logical units.
TEST(QtPainterDC, TextHangsBelowItsPointUpright)
{
    QImage image = WhitePage();
    CSize extent;
    {
        QPainter painter(&image);
        QtPainterDC dc(&painter);
        dc.SetMapMode(MM_LOMETRIC);
        LOGFONT lf;
        lf.lfHeight = -40;
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        extent = dc.GetTextExtent("MMM");
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(20, -60, "MMM");
    }
    EXPECT_GT(extent.cx, 60);
    EXPECT_GE(extent.cy, 40);
    EXPECT_LT(extent.cy, 70);
    int top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (Dark(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(top, 60);
    EXPECT_LT(bottom, 60 + extent.cy);
    EXPECT_GT(bottom - top, 20);  // letters of about 4 mm
}
