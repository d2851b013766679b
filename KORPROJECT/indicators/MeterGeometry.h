#pragma once

#include "PLATFORM/geometry/Geometry.h"

#include <cstdint>

// The needle meter's geometry. Angles are tenths of a degree, 0 straight
// down, 900 right, 1800 up; scale values are tenths of shown units.
namespace meter {

constexpr double kPi = 3.1415926;

struct Sweep {
    int start;  // angle of the range minimum
    int end;    // angle of the range maximum
};
Sweep SweepAngles(int sweepDegrees);

// Decimal exponent that brings the larger bound to about five digits; 0 when
// none is needed, -1 when both bounds are 0 (no exponent exists).
int RangeExponent(double min, double max);

// A scale value in tenths to its angle, clamped to -5000..5000.
int ScaleAngle(int64_t tenths, double min, double max, Sweep sweep);
// A measured value to its angle on a shown range scaled by 10^displayType.
int ValueAngle(double value, int displayType, double min, double max, Sweep sweep);
// The needle stops 5 degrees past either end of the scale.
int NeedleAngle(int angle, Sweep sweep);

CPoint PointAt(CPoint pivot, int radius, int angle);
// Where a text of that extent goes so that it hangs off the anchor outwards.
CPoint LabelPosition(CPoint anchor, int angle, CSize extent);

enum TickLevel { kFine, kMedium, kMajor };

struct TickPlan {
    bool marks = false;  // false: no tick and no label at all
    int64_t step[3] = {};  // fine, medium, major, in tenths
    bool tickOn[3] = {true, true, true};
    bool labelOn[3] = {true, true, true};
    int64_t first = 0;  // first and last tick value between the range ends
    int64_t last = 0;
    int64_t firstIndex = 0;
};

// The tick plan for a shown range over an arc of width W pixels whose marks
// must lie at least minSpacing pixels apart.
TickPlan PlanTicks(double min, double max, int width, int minSpacing, bool powerFactor);

}  // namespace meter
