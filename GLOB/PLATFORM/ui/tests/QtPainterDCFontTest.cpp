#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The cell height a surface on an image of that resolution gives the font.
int CellHeight(const char* face, int height, int dotsPerInch = 96)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    QPainter painter(&image);
    QtPainterDC dc(&painter);
    LOGFONT lf;
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, face);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    return dc.GetTextMetrics().tmHeight;
}

// Fonts need an application.
class QtPainterDCFont : public ::testing::Test {
protected:
    QtPainterDCFont()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
    }

    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

// The classic dialog faces were bitmap fonts that never came smaller than
// the dialog font; other faces and larger requests keep the asked size.
TEST_F(QtPainterDCFont, DialogFacesNeverGoBelowTheDefaultFont)
{
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    const int defaultPixels = QFontInfo(painter.font()).pixelSize();
    const int defaultCell = QtPainterDC(&painter).GetTextMetrics().tmHeight;
    ASSERT_GT(defaultPixels, 9);
    const struct {
        const char* face;
        int height;
        int atLeast, atMost;
    } cases[] = {
        {"MS Sans Serif", -8, defaultCell, defaultCell},
        {"MS Sans Serif", 8, defaultCell, defaultCell},
        {"ms sans serif", -1, defaultCell, defaultCell},
        {"MS Shell Dlg", -8, defaultPixels, 3 * defaultPixels},
        {"System", -8, defaultPixels, 3 * defaultPixels},
        {"MS Sans Serif", -40, 40, 60},
        {"Arial", -8, 8, defaultCell - 1},
        {"Arial", 9, 8, 10},
    };
    for (const auto& c : cases) {
        const int cell = CellHeight(c.face, c.height);
        EXPECT_GE(cell, c.atLeast) << c.face << " " << c.height;
        EXPECT_LE(cell, c.atMost) << c.face << " " << c.height;
    }
}

// On a printer's resolution the floor is the default font's point size there.
TEST_F(QtPainterDCFont, DialogFaceFloorFollowsTheResolution)
{
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    const double points = QFontInfo(painter.font()).pointSizeF();
    EXPECT_GE(CellHeight("MS Sans Serif", -8, 600), qRound(points * 600 / 72) - 1);
    EXPECT_LE(CellHeight("Arial", -8, 600), 11);
}

}  // namespace
