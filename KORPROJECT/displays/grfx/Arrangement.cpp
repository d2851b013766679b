/*
 * Picks the grid for arranging indicators and computes the cell of each one.
 */
#include "KORPROJECT/displays/grfx/Arrangement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAspect = 1.37;  // weighs the width against the height when rows are chosen
constexpr double kHeightShare = 0.7;

int Ceil(int n, int d)
{
    return static_cast<int>(std::ceil(static_cast<double>(n) / d));
}

double Measure(const ArrangeGrid& g, double width, double height)
{
    return std::min(width / g.columns, kHeightShare * height / g.rows);
}

}  // namespace

bool ChooseArrangeGrid(int n, int width, int height, ArrangeGrid& grid)
{
    if (n <= 0 || height <= 0) return false;
    const double a = width * kAspect / height;
    if (a == 0) return false;
    // A first guess, compared below with one column more and one row more. For n = 4 in 800 × 600,
    // a is 1.83 and rows 1: 4 × 1 measures 200, 5 × 1 160 and 2 × 2 210, so 2 × 2 wins.
    const int rows = std::max(1, static_cast<int>(std::floor(std::sqrt(n / a) + 0.5)));
    const int cols = std::max(1, Ceil(n, rows));
    const ArrangeGrid candA{cols, rows};
    const ArrangeGrid candB{cols + 1, Ceil(n, cols + 1)};
    const ArrangeGrid candC{Ceil(n, rows + 1), rows + 1};
    const double w = width;
    const double h = height;
    const double mA = Measure(candA, w, h);
    const double mB = Measure(candB, w, h);
    const double mC = Measure(candC, w, h);
    // A neighbour has to beat both others strictly; otherwise the first guess stays.
    if (mB > mA && mB > mC)
        grid = candB;
    else if (mC > mA && mC > mB)
        grid = candC;
    else
        grid = candA;
    return true;
}

CRect ArrangedCell(const ArrangeGrid& grid, int i)
{
    const double cw = 1000.0 / grid.columns;
    const double ch = 1000.0 / grid.rows;
    const int col = i % grid.columns;
    const int row = i / grid.columns;
    // Neighbours truncate the same product and so share an edge without a gap: with 3 columns,
    // cell 0 ends and cell 1 starts at 333.
    return {static_cast<int>(col * cw), static_cast<int>(row * ch), static_cast<int>((col + 1) * cw),
            static_cast<int>((row + 1) * ch)};
}
