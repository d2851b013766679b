#pragma once

#include "PLATFORM/geometry/Geometry.h"

#include <array>
#include <functional>

// Where the text controls put their lines.
namespace indicators {

// The largest font height from 1 to 128 that fits, found by bisection as
// fits(height) answers; 1 when no height fits.
int FitFontHeight(const std::function<bool(int height)>& fits);

// Columns of the energy display: captions, values, dates and times, units.
struct EnergyColumns {
    int caption, value, date, unit;
};
EnergyColumns EnergyColumnsOf(const CRect& client);

// Columns and the five line tops of the digital value display: date, time,
// minimum, mean, maximum.
struct ValueLayout {
    int caption, date, numberRight, unit, numberBottom;
    std::array<int, 5> lines;
};
ValueLayout ValueLayoutOf(const CRect& client);

}  // namespace indicators
