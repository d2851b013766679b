#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/geometry/Geometry.h"

#include <cstdint>

// Where a graphic object sits inside its parent's rectangle: two corners as
// fractions of the parent's width and height (0 left or top, 1 right or
// bottom). Held in 64-bit fixed point with 31 fraction bits, so that 1.0 fits.
class ZEB_EXPORT VkGBoundingBox {
public:
    VkGBoundingBox(float x1, float y1, float x2, float y2);

    double X() const;
    double Y() const;
    double Width() const;   // x2 − x1, negative for a mirrored box
    double Height() const;  // y2 − y1

    // The rectangle of this box inside outer, truncated toward zero.
    CRect MakeAsInnerOf(const CRect* outer) const;

protected:
    struct FixedPoint {
        int64_t x;
        int64_t y;
    };
    VkGBoundingBox(FixedPoint p1, FixedPoint p2) : m_p1(p1), m_p2(p2) {}
    FixedPoint P1() const { return m_p1; }
    FixedPoint P2() const { return m_p2; }

private:
    FixedPoint m_p1;
    FixedPoint m_p2;
};

// The point of the fractions (fx, fy) within r, truncated toward zero.
ZEB_EXPORT CPoint MapFractionPoint(const CRect& r, double fx, double fy);
