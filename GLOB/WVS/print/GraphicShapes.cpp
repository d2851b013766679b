/*
 * Draws the leaf shapes of a picture by turning the fractions of their box into points of the
 * rectangle they are given. Lines and outlines use whatever pen the surface has, and text takes
 * its font from the object or its parents.
 */
#include "WVS/print/GraphicShapes.h"

#include "PLATFORM/gdi/DC.h"

VkGLine::VkGLine(float x1, float y1, float x2, float y2) : VkGObject(new VkGBoundingBox(x1, y1, x2, y2)) {}

void VkGLine::Draw(CDC* dc, CRect* rect)
{
    if (!dc || !rect) return;
    const VkGBoundingBox& box = GetBoundingBox();
    const CPoint from = MapFractionPoint(*rect, box.X(), box.Y());
    // Width and Height are signed, so a line keeps its direction: x from 0.75 to 0.25 has width
    // -0.5 and ends at 0.25.
    const CPoint to = MapFractionPoint(*rect, box.X() + box.Width(), box.Y() + box.Height());
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
}

VkGRectangle::VkGRectangle(float x1, float y1, float x2, float y2)
    : VkGObject(new VkGBoundingBox(x1, y1, x2, y2))
{
}

void VkGRectangle::Draw(CDC* dc, CRect* rect)
{
    if (!dc || !rect) return;
    const CRect r = GetBoundingBox().MakeAsInnerOf(rect);
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
}

VkGText::VkGText(const std::string& text) : m_text(text) {}

VkGText::VkGText(float x1, float y1, float x2, float y2, const std::string& text, uint32_t format)
    : VkGObject(new VkGBoundingBox(x1, y1, x2, y2)), m_text(text), m_format(format)
{
}

void VkGText::Draw(CDC* dc, CRect* rect)
{
    if (!dc || !rect) return;
    dc->SetBkMode(TRANSPARENT);
    CFont* font = GetFont();
    // Without a font the surface's own stays selected and there is nothing to put back.
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    CRect inner = GetBoundingBox().MakeAsInnerOf(rect);
    dc->DrawText(m_text, &inner, m_format);
    if (font) dc->SelectObject(previous);
}
