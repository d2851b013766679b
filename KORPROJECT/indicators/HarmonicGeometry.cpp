/*
 * Computes pixel positions for a bar chart with a logarithmic scale and reads its colours from
 * text. LayoutAreas splits the client area, and the other functions place values, bars and labels
 * in the parts. ValueY needs a range from ScaleRange that is drawable, because equal bounds would
 * make its divisor zero.
 */
#include "KORPROJECT/indicators/HarmonicGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace harmonics {
namespace {

constexpr double kSmallest = std::numeric_limits<double>::epsilon();
constexpr double kSubstitute = 0.001;

int Component(const std::string& text, size_t* pos)
{
    // After the last component pos stands one past the end, so missing components read as 0 and
    // substr is never called out of range.
    if (*pos > text.size()) return 0;
    const size_t comma = text.find(',', *pos);
    const std::string token = text.substr(*pos, comma == std::string::npos ? std::string::npos : comma - *pos);
    *pos = comma == std::string::npos ? text.size() + 1 : comma + 1;
    return std::atoi(token.c_str());
}

}  // namespace

Areas LayoutAreas(const CRect& client)
{
    const int w = client.Width();
    const int h = client.Height();
    const int left = client.left + static_cast<int>(0.08 * w);
    return {client,
            {left, client.top + 4 * h / 5, client.right, client.top + 4 * h / 5 + h / 10},
            {left, client.top + h / 20, client.right, client.top + 4 * h / 5}};
}

LogRange ScaleRange(double min, double max)
{
    if (min > max) std::swap(min, max);
    // A logarithm needs a positive bound: -5 to 100 becomes 0.001 to 100, while 0 to 0 ends up not
    // drawable.
    if (min <= kSmallest) min = kSubstitute;
    return {min, max, max > min};
}

int ValueY(double value, const LogRange& range, const Areas& areas)
{
    const double part = (std::log10(value) - std::log10(range.min)) / (std::log10(range.max) - std::log10(range.min));
    const double up = std::min(part * areas.bars.Height(), double(areas.bars.bottom - areas.whole.top));
    return areas.bars.bottom - static_cast<int>(up);
}

int BarX(const CRect& bars, int orderIndex, int phase)
{
    // Each order takes 3.5 bar widths, three bars and half a gap. With 1410 pixels, index 1 and
    // phase 2 give 5.5 * 10 = 55.
    return bars.left + static_cast<int>(bars.Width() * (3.5 * orderIndex + phase) / 141);
}

int BarWidth(const CRect& bars)
{
    return std::max(bars.Width() / 141, 1);
}

int OrderLabelX(const CRect& labels, int order)
{
    return labels.left + static_cast<int>(static_cast<double>(labels.Width()) * (4 * order - 2) / 161);
}

COLORREF ParseColor(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    const std::string trimmed = start == std::string::npos ? std::string() : text.substr(start);
    size_t pos = 0;
    const int r = Component(trimmed, &pos);
    const int g = Component(trimmed, &pos);
    const int b = Component(trimmed, &pos);
    return RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

}  // namespace harmonics
