/*
 * Gives the display tests known surroundings: log output in a file they can read back, a fixed
 * application palette, and pixels as text that compares easily.
 */
#include "KORPROJECT/displays/tests/DisplayTestSupport.h"

#include "WVS/log/Log.h"

#include <QApplication>
#include <QPalette>

#include <cstdio>

namespace displays::testing {

LogCapture::LogCapture(const plat::testing::TempDir& dir) : m_path(dir.File("trace.log"))
{
    zebutil::EnableLogOutput(0xFFFFFFFFu, m_path.c_str());
}

LogCapture::~LogCapture()
{
    // The call names no particular output, so captures should not overlap: the first to end stops
    // logging for the other.
    zebutil::DisableLogOutput();
}

std::string LogCapture::Text() const
{
    return plat::testing::TempDir::Read(m_path);
}

void SetTestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    QApplication::setPalette(palette);
}

std::string PixelAt(const QImage& image, int x, int y)
{
    char text[8];
    // The mask drops the alpha byte, so the text is always a hash sign and six digits, which with
    // the terminator fills the buffer exactly.
    std::snprintf(text, sizeof text, "#%06X", image.pixel(x, y) & 0xFFFFFFu);
    return text;
}

}  // namespace displays::testing
