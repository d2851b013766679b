/*
 * Stores a box as fixed-point fractions of an outer rectangle and maps it to whole coordinates
 * inside that rectangle.
 */
#include "WVS/print/GraphicBoundingBox.h"

namespace {

constexpr double kOne = 2147483648.0;  // 2^31, the fixed-point value of 1.0

int64_t ToFixed(float f)
{
    // Widened to double first; 0.5 becomes 1073741824, and any remaining fraction is cut toward
    // zero.
    return static_cast<int64_t>(static_cast<double>(f) * kOne);
}

double ToFraction(int64_t v)
{
    return static_cast<double>(v) / kOne;
}

}  // namespace

VkGBoundingBox::VkGBoundingBox(float x1, float y1, float x2, float y2)
    : m_p1{ToFixed(x1), ToFixed(y1)}, m_p2{ToFixed(x2), ToFixed(y2)}
{
}

double VkGBoundingBox::X() const { return ToFraction(m_p1.x); }
double VkGBoundingBox::Y() const { return ToFraction(m_p1.y); }
double VkGBoundingBox::Width() const { return ToFraction(m_p2.x - m_p1.x); }
double VkGBoundingBox::Height() const { return ToFraction(m_p2.y - m_p1.y); }

CRect VkGBoundingBox::MakeAsInnerOf(const CRect* outer) const
{
    // The outer rectangle is read unchecked and must not be null.
    const CPoint topLeft = MapFractionPoint(*outer, X(), Y());
    const CPoint bottomRight = MapFractionPoint(*outer, X() + Width(), Y() + Height());
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CPoint MapFractionPoint(const CRect& r, double fx, double fy)
{
    // With left 100, width 200 and fx 0.25 the result is 150; the cast cuts fractions toward zero.
    return {static_cast<int32_t>(r.left + r.Width() * fx), static_cast<int32_t>(r.top + r.Height() * fy)};
}
