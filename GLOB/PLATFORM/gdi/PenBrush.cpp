/*
 * Fills in pens and brushes; a successful call marks the object created, and a later one replaces
 * its values.
 */
#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/gdi/Pen.h"

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    m_style = style == PS_DOT ? PS_DOT : PS_SOLID;
    m_width = width < 1 ? 1 : width;
    m_color = color;
    m_created = true;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF color)
{
    m_color = color;
    m_null = false;
    m_created = true;
    return true;
}

bool CBrush::CreateStockObject(int index)
{
    switch (index) {
    case LTGRAY_BRUSH: return CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    // Leaves m_color as it was; a later CreateSolidBrush clears m_null again.
    case NULL_BRUSH:
        m_null = true;
        m_created = true;
        return true;
    // An unknown index leaves the brush unchanged.
    default: return false;
    }
}
