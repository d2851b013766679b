/*
 * Converts between logical and device units, tracks the selected drawing state and lays out tabbed
 * text. In MM_TEXT units are pixels; in MM_LOMETRIC they are tenths of a millimetre with y
 * pointing up, so the point conversions flip y while the length conversions keep the sign. Setters
 * return the previous value so that callers can restore it. Measuring and drawing tabbed text
 * share LayoutTabbed and so agree on the stops.
 */
#include "PLATFORM/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kTenthMillimetresPerInch = 254;

// a × b / c rounded half away from zero, in 64 bits.
int ScaleRounded(int a, int b, int c)
{
    if (c == 0) return 0;
    // At 96 dpi, 100 tenths give 37.8, so 38 pixels; 38 pixels convert back to 101, so a round
    // trip is not exact.
    const double v = static_cast<double>(a) * b / c;
    return static_cast<int>(std::llround(v));
}

// Smallest multiple of step strictly greater than pos (step > 0).
int NextMultiple(int pos, int step)
{
    // Division truncates toward zero, so negative positions are rounded down by hand: with step 8,
    // -9 gives q = -2 and the result -8, while 16 gives 24.
    const int q = pos >= 0 ? pos / step : -((-pos + step - 1) / step);
    return (q + 1) * step;
}

}  // namespace

int CDC::SetMapMode(int mode)
{
    // An unsupported mode returns 0 and leaves the current one in place.
    if (mode != MM_TEXT && mode != MM_LOMETRIC) return 0;
    const int previous = m_mapMode;
    m_mapMode = mode;
    return previous;
}

int CDC::LengthToDevice(int length, bool vertical) const
{
    if (m_mapMode == MM_TEXT) return length;
    return ScaleRounded(length, GetDeviceCaps(vertical ? LOGPIXELSY : LOGPIXELSX), kTenthMillimetresPerInch);
}

int CDC::LengthToLogical(int length, bool vertical) const
{
    if (m_mapMode == MM_TEXT) return length;
    return ScaleRounded(length, kTenthMillimetresPerInch, GetDeviceCaps(vertical ? LOGPIXELSY : LOGPIXELSX));
}

void CDC::LPtoDP(CPoint* points, int count) const
{
    const int ySign = m_mapMode == MM_LOMETRIC ? -1 : 1;
    for (int i = 0; i < count; ++i) {
        points[i].x = LengthToDevice(points[i].x, false);
        points[i].y = ySign * LengthToDevice(points[i].y, true);
    }
}

void CDC::DPtoLP(CPoint* points, int count) const
{
    const int ySign = m_mapMode == MM_LOMETRIC ? -1 : 1;
    for (int i = 0; i < count; ++i) {
        points[i].x = LengthToLogical(points[i].x, false);
        points[i].y = ySign * LengthToLogical(points[i].y, true);
    }
}

void CDC::LPtoDP(CRect* rect) const
{
    // The corners are converted separately and not reordered: in MM_LOMETRIC a rectangle with top
    // below bottom in value comes out with top above bottom.
    CPoint corners[2] = {rect->TopLeft(), rect->BottomRight()};
    LPtoDP(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CDC::DPtoLP(CRect* rect) const
{
    CPoint corners[2] = {rect->TopLeft(), rect->BottomRight()};
    DPtoLP(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int CDC::SetBkMode(int mode)
{
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    // Only the pointer is kept, so the font must stay alive while selected.
    CFont* previous = m_font;
    m_font = font;
    return previous;
}

CPen* CDC::SelectObject(CPen* pen)
{
    return std::exchange(m_pen, pen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return std::exchange(m_brush, brush);
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color);
}

CSize CDC::LayoutTabbed(const std::string& text, int stopCount, const int* stops, int start,
                        std::vector<TabbedCell>* cells) const
{
    if (!stops) stopCount = 0;
    const int blank = GetTextExtent(" ").cx;
    const int defaultStep = 8 * GetTextMetrics().tmAveCharWidth;
    // A single positive stop repeats: 50 means 50, 100, 150 and so on. With several, the first one
    // past pos is used, and beyond the last a tab is one blank wide.
    const int repeatStep = stopCount == 1 && stops[0] > 0 ? stops[0] : 0;
    auto nextStop = [&](int pos) {
        if (stopCount == 0) return defaultStep > 0 ? NextMultiple(pos, defaultStep) : pos + blank;
        if (repeatStep > 0) return NextMultiple(pos, repeatStep);
        for (int i = 0; i < stopCount; ++i)
            if (stops[i] > pos) return stops[i];
        return pos + blank;
    };

    int pos = start;  // from the tab origin
    int height = 0;
    size_t begin = 0;
    for (;;) {
        const size_t tab = text.find('\t', begin);
        const std::string cell = text.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin);
        const CSize extent = GetTextExtent(cell);
        // Stops are measured from the tab origin, but offsets from the start of the text. With
        // start 10, a first cell 30 wide and a stop at 50, the second cell gets offset 40.
        if (cells) cells->push_back({pos - start, cell});
        pos += extent.cx;
        height = std::max(height, extent.cy);
        if (tab == std::string::npos) break;
        pos = nextStop(pos);
        begin = tab + 1;
    }
    return {pos - start, height};
}

CSize CDC::GetTabbedTextExtent(const std::string& text, int stopCount, const int* stops) const
{
    // Measures as if the text began at the tab origin; drawing with another origin can give a
    // different width.
    return LayoutTabbed(text, stopCount, stops, 0, nullptr);
}

CSize CDC::TabbedTextOut(int x, int y, const std::string& text, int stopCount, const int* stops,
                         int tabOrigin)
{
    std::vector<TabbedCell> cells;
    const CSize extent = LayoutTabbed(text, stopCount, stops, x - tabOrigin, &cells);
    // Empty cells, as between two tabs, only move the position.
    for (const TabbedCell& cell : cells)
        if (!cell.text.empty()) TextOut(x + cell.offset, y, cell.text);
    return extent;
}
