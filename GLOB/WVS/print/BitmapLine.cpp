/*
 * Draws a shared bitmap stretched to the line's stored width and height, and reports that size
 * even when there is no picture to draw.
 */
#include "WVS/print/BitmapLine.h"

#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/gdi/DC.h"

#include <cstdlib>

Bitmap::Bitmap(uint32_t resourceId, int width, int height, LineAttribute attribute)
    : Line("", attribute), m_width(width), m_height(height), m_resourceId(resourceId)
{
    if (auto* bitmap = static_cast<CBitmap*>(m_bitmap.Create())) bitmap->LoadBitmap(resourceId);
}

Bitmap::Bitmap(VkBitmap* bitmap, int width, int height, LineAttribute attribute)
    : Line("", attribute), m_width(width), m_height(height), m_resourceId(0)
{
    if (bitmap) m_bitmap = *bitmap;
}

std::unique_ptr<Line> Bitmap::Clone() const
{
    return std::make_unique<Bitmap>(*this);
}

CSize Bitmap::Size(CDC*)
{
    return {std::abs(m_width), std::abs(m_height)};
}

CSize Bitmap::Print(CDC* dc, int x, int y)
{
    const auto* bitmap = static_cast<const CBitmap*>(m_bitmap.GetObject());
    // The rectangle keeps the sign of the sizes: x 100 with width -40 runs from 100 to 60, while
    // Size reports 40.
    if (dc && bitmap && !bitmap->IsEmpty()) dc->StretchBitmap(CRect(x, y, x + m_width, y + m_height), *bitmap);
    return Size(dc);
}
