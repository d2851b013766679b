#pragma once

#include "KORPROJECT/displays/DsplComp.h"
#include "PLATFORM/testing/FakeDC.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

namespace indicators::testing {

// A control shown at (0,0) with that size in a host window of its own.
class Shown {
public:
    Shown(DsplComp* control, int width, int height);
    // Detaches the control, which its owner deletes.
    ~Shown() { m_control->Destroy(); }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
    QImage Render();

private:
    QWidget m_host;
    DsplComp* m_control;
};

// "#RRGGBB" of a pixel.
std::string PixelAt(const QImage& image, int x, int y);
// Whether any pixel inside the rectangle has that colour.
bool HasColor(const QImage& image, const CRect& area, const std::string& color);

// The texts written with TextOut or DrawText, in order, empty ones left out.
std::vector<std::string> Texts(const plat::testing::FakeDC& dc);
// The recorded call that wrote the text, or null.
const plat::testing::FakeDC::Call* TextCall(const plat::testing::FakeDC& dc, const std::string& text);

// A recording surface of 96 pixels per inch (2 mm are 8 pixels), with
// characters 6 wide and 10 high.
class ScreenDC : public plat::testing::FakeDC {
public:
    ScreenDC() : FakeDC(6, 10) { SetPrintableArea(1000, 1000, 96); }
};

}  // namespace indicators::testing
