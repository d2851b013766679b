/*
 * Finds font heights and places text columns and lines as shares of a client area. Each share is
 * cut to whole pixels before it is added.
 */
#include "KORPROJECT/indicators/TextLayout.h"

namespace indicators {
namespace {

int Part(double share, int length)
{
    return static_cast<int>(share * length);
}

}  // namespace

int FitFontHeight(const std::function<bool(int height)>& fits)
{
    int low = 0;
    int high = 128;
    int best = 1;
    for (int attempt = 128; high - low >= 2;) {
        // Assumes that every height below a fitting one fits too. If 100 is the limit, the tries
        // are 128, 64, 96, 112, 104, 100, 102 and 101.
        if (fits(attempt)) {
            best = low = attempt;
            attempt = (high + attempt) / 2;
        } else {
            high = attempt;
            attempt = (attempt + low) / 2;
        }
    }
    return best;
}

EnergyColumns EnergyColumnsOf(const CRect& client)
{
    const int w = client.Width();
    const int x1 = client.left + Part(0.05, w);
    return {x1, x1 + Part(0.05, w), x1 + Part(0.4, w), x1 + Part(0.7, w)};
}

ValueLayout ValueLayoutOf(const CRect& client)
{
    const int w = client.Width();
    const int h = client.Height();
    const int x1 = client.left + Part(0.05, w);
    ValueLayout layout{x1, x1 + Part(0.4, w), x1 + Part(0.7, w), x1 + Part(0.75, w),
                       client.top + Part(0.95, h), {}};
    const int steps[5] = {0, Part(0.15, h), Part(0.2, h), Part(0.15, h), Part(0.15, h)};
    int y = client.top + Part(0.05, h) + Part(0.05, h);
    // The steps add up: a height of 100 puts the lines at 10, 25, 45, 60 and 75.
    for (int i = 0; i < 5; ++i) layout.lines[i] = y += steps[i];
    return layout;
}

}  // namespace indicators
