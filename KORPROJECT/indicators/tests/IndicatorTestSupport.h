#pragma once

#include "KORPROJECT/displays/DsplComp.h"
#include "PLATFORM/testing/FakeDC.h"

#include <QImage>
#include <QPaintDevice>
#include <QWidget>

#include <memory>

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

// A paint device that draws nothing and keeps each text painted on it with
// the pixel size of its font, at 96 pixels per inch.
class TextFontRecorder : public QPaintDevice {
public:
    struct Text {
        std::string text;
        int pixelSize;
    };
    TextFontRecorder(int width, int height);
    ~TextFontRecorder() override;
    QPaintEngine* paintEngine() const override;
    const std::vector<Text>& Texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_width, m_height;
    std::vector<Text> m_texts;
    std::unique_ptr<QPaintEngine> m_engine;
};

// A recording surface of 96 pixels per inch (2 mm are 8 pixels), with
// characters 6 wide and 10 high.
class ScreenDC : public plat::testing::FakeDC {
public:
    ScreenDC() : FakeDC(6, 10) { SetPrintableArea(1000, 1000, 96); }
};

}  // namespace indicators::testing
