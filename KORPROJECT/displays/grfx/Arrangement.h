#pragma once

#include "PLATFORM/geometry/Geometry.h"

// The grid "arrange" lays n indicators out in: about square cells, in a
// display of width × height pixels.
struct ArrangeGrid {
    int columns = 0;
    int rows = 0;
};

// False when there is nothing to arrange (no indicators, no height or width).
bool ChooseArrangeGrid(int n, int width, int height, ArrangeGrid& grid);

// Indicator i's cell, row by row, in thousandths of the display.
CRect ArrangedCell(const ArrangeGrid& grid, int i);
