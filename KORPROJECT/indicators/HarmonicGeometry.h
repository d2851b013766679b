#pragma once

#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/geometry/Geometry.h"

#include <string>

// The harmonics chart's geometry: orders 1 to 40 along x, three bars each,
// a logarithmic y scale in decades.
namespace harmonics {

constexpr int kOrders = 40;
constexpr int kPhases = 3;
constexpr int kValuesPerPhase = 120;  // a phase's value of order h is at p · 120 + h

struct Areas {
    CRect whole;
    CRect labels;  // strip for the order numbers
    CRect bars;
};
Areas LayoutAreas(const CRect& client);

// The range the scale shows: ordered, a minimum of zero or below drawn from
// 0.001. drawable is false when nothing lies between the bounds.
struct LogRange {
    double min, max;
    bool drawable;
};
LogRange ScaleRange(double min, double max);

// y of a value on the scale; a value far above the maximum stops at the top
// of the whole area.
int ValueY(double value, const LogRange& range, const Areas& areas);
int BarX(const CRect& bars, int orderIndex, int phase);
// At least one pixel, so that every bar shows.
int BarWidth(const CRect& bars);
int OrderLabelX(const CRect& labels, int order);

// "r,g,b" as the user sees the bar on the white chart.
COLORREF ParseColor(const std::string& text);

}  // namespace harmonics
