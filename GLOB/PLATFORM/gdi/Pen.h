#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/gdi/GdiObject.h"

constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;  // every other pixel

// A pen for lines and outlines; width in logical units, 0 and 1 both one pixel.
class ZEB_EXPORT CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    // Styles other than PS_DOT draw solid.
    bool CreatePen(int style, int width, COLORREF color);

    bool IsCreated() const { return m_created; }
    int GetStyle() const { return m_style; }
    int GetWidth() const { return m_width; }
    COLORREF GetColor() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
    bool m_created = false;
};
