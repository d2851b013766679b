/*
 * Paints the chart as two pictures of equal size. The scale, black on white, is cached in m_scale
 * and rebuilt when range, unit or client size changes; the bars and the date line, on black, are
 * drawn anew for each paint. paintEvent joins them by exclusive-or, where black leaves the scale
 * as it is and a brush over white shows its complement. Order n of phase p, with p counted from 0,
 * is read from value index p * kValuesPerPhase + n, which the date search and the bar loop both
 * rely on.
 */
#include "KORPROJECT/indicators/TnHarmonicCtrl.h"

#include "KORPROJECT/indicators/IndicatorText.h"
#include "PLATFORM/gdi/Pen.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QPainter>

using harmonics::kOrders;
using harmonics::kPhases;
using harmonics::kValuesPerPhase;

namespace {

constexpr const char* kSection = "Indicator";
constexpr const char* kColorKeys[3] = {"HarmonicsColorL1", "HarmonicsColorL2", "HarmonicsColorL3"};
constexpr const char* kColorDefaults[3] = {"255,255,0", "0,255,0", "255,0,255"};
// Without user colours: blue, magenta and green, seen as yellow, green and magenta.
constexpr COLORREF kBuiltInBrushes[3] = {RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 0)};
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Gives the same result as exclusive-or with white, so applying it twice returns the colour:
// yellow (255,255,0) becomes the brush (0,0,255), which shows as yellow again over the white
// scale.
COLORREF Complement(COLORREF c)
{
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

}  // namespace

TnHarmonicCtrl::TnHarmonicCtrl(const VkRange& range, RbUnit* unit) : m_shownRange(range)
{
    // The profile is read only here, so a changed colour setting takes effect with the next
    // control built.
    const bool userColors = plat::GetProfileInt(kSection, "HarmonicsUserDefined", 0) != 0;
    for (int p = 0; p < kPhases; ++p) {
        const COLORREF brush =
            userColors ? Complement(harmonics::ParseColor(plat::GetProfileString(kSection, kColorKeys[p],
                                                                                 kColorDefaults[p])))
                       : kBuiltInBrushes[p];
        m_phaseBrushes[p].CreateSolidBrush(brush);
    }
    SetCapabilities(kCapUnit | kCapText);
    SetNbOfValues(kPhases * kValuesPerPhase);
    SetLogicalSize(3, 1);
    SetMargin(0);
    SetBorder(3, 1);
    m_unit = unit;
}

std::array<COLORREF, 3> TnHarmonicCtrl::GetPhaseBrushColors() const
{
    return {m_phaseBrushes[0].GetColor(), m_phaseBrushes[1].GetColor(), m_phaseBrushes[2].GetColor()};
}

int TnHarmonicCtrl::SetRange(const VkRange& range)
{
    // An equal range keeps the cached scale and causes no repaint.
    if (range != m_shownRange) {
        m_shownRange = range;
        m_rebuildScale = true;
        Invalidate();
    }
    return 1;
}

int TnHarmonicCtrl::SetUnit(RbUnit* unit)
{
    // The unit's name is part of the cached scale picture, which would go on showing the old one
    // without this flag.
    m_rebuildScale = true;
    return DsplElem::SetUnit(unit);
}

void TnHarmonicCtrl::SetHighlight(int on)
{
    if (on == m_highlighted) return;
    m_highlighted = on;
    Invalidate();
}

// Both pictures take their text height from here. The scaling is pushed and popped inside, so a
// caller's own scaling stays as it was.
int TnHarmonicCtrl::FontHeight()
{
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    const int height = Scale(3);
    PopScaling();
    return height;
}

void TnHarmonicCtrl::DrawScalePicture(CDC* dc)
{
    const harmonics::Areas areas = Areas();
    const CRect& bars = areas.bars;
    const auto font = indicators::ArialFont(FontHeight());
    CFont* oldFont = dc->SelectObject(font.get());
    CPen* oldPen = dc->SelectObject(static_cast<CPen*>(nullptr));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kBlack);
    const CBrush white(kWhite);
    dc->FillRect(areas.whole, &white);
    dc->MoveTo(bars.left, bars.top);
    dc->LineTo(bars.left, bars.bottom);
    dc->LineTo(bars.right, bars.bottom);

    // The sample text fixes the label box: its width to the left of the axis and its height,
    // centred on the grid line.
    const CSize cell = dc->GetTextExtent("1000000.");
    CPen grid(PS_DOT, 1, kBlack);
    dc->SelectObject(&grid);
    auto gridLine = [&](double value, int y) {
        dc->MoveTo(bars.left, y);
        dc->LineTo(bars.right, y);
        CRect box(bars.left - cell.cx, y - cell.cy / 2, bars.left, y - cell.cy / 2 + cell.cy);
        dc->DrawText(CNumString(value, true), &box, DT_RIGHT);
    };
    const harmonics::LogRange range = harmonics::ScaleRange(m_shownRange.Min(), m_shownRange.Max());
    if (range.drawable) {
        // The lines step by decades from one above the minimum, as the minimum itself lies on the
        // axis. The maximum gets its own line below, decade or not: 1 to 500 gives 10, 100 and
        // 500.
        for (double v = range.min * 10; v < range.max; v *= 10) gridLine(v, harmonics::ValueY(v, range, areas));
        gridLine(range.max, bars.top);
    }
    if (m_unit) {
        CRect box(bars.left - cell.cx, bars.bottom + cell.cy, bars.left, bars.bottom + 2 * cell.cy);
        dc->DrawText(m_unit->GetShortName(), &box, DT_CENTER);
    }
    // Only odd orders are numbered.
    for (int order = 1; order < kOrders; order += 2) {
        const std::string number = CNumString(int32_t{order}, true);
        const int x = harmonics::OrderLabelX(areas.labels, order);
        dc->TextOut(x - dc->GetTextExtent(number).cx / 2, areas.labels.top + 1, number);
    }
    // The old pen goes back before the local grid pen is destroyed, since a selected object must
    // not be deleted.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

void TnHarmonicCtrl::DrawBarPicture(CDC* dc)
{
    const harmonics::Areas areas = Areas();
    const auto font = indicators::ArialFont(FontHeight());
    CFont* oldFont = dc->SelectObject(font.get());
    const CBrush black(kBlack);
    // Black is zero in the exclusive-or, so the scale shows through wherever no bar or text is
    // drawn.
    dc->FillRect(areas.whole, &black);
    dc->SetBkColor(kBlack);
    dc->SetTextColor(kWhite);
    if (m_hasValue) {
        // The date line takes the first stamped value in index order, so phase 1 comes before the
        // others. Index 0 is left out because no bar uses it.
        for (int i = 1; i < kPhases * kValuesPerPhase; ++i) {
            const VkTime stamp = GetValue(i).GetTimestamp();
            if (indicators::IsZeroTime(stamp)) continue;
            dc->TextOut(areas.labels.left, areas.labels.bottom,
                        indicators::DateText(stamp) + " " + indicators::TimeText(stamp));
            break;
        }
    }
    const harmonics::LogRange range = harmonics::ScaleRange(m_shownRange.Min(), m_shownRange.Max());
    if (range.drawable) {
        const int width = harmonics::BarWidth(areas.bars);
        for (int k = 0; k < kOrders; ++k)
            for (int p = 0; p < kPhases; ++p) {
                const double value = GetValue(p * kValuesPerPhase + 1 + k).GetValue();
                // Values below the minimum would start under the axis. Written as a negation, the
                // test drops NaN as well.
                if (!(value >= range.min)) continue;
                const int x = harmonics::BarX(areas.bars, k, p);
                dc->FillRect(CRect(x, harmonics::ValueY(value, range, areas), x + width, areas.bars.bottom),
                             &m_phaseBrushes[p]);
            }
    }
    dc->SelectObject(oldFont);
}

void TnHarmonicCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    const CRect client = ClientRect();
    // A resize is noticed here, by comparing with the client area that the cached scale was built
    // for.
    if (client != m_whole) m_rebuildScale = true;
    const CRect inner = Draw3DFrame(&dc);
    if (m_rebuildScale || m_scale.isNull()) {
        m_whole = client;
        m_scale = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
        QPainter scalePainter(&m_scale);
        QtPainterDC scaleDc(&scalePainter);
        DrawScalePicture(&scaleDc);
        m_rebuildScale = false;
    }
    QImage bars(m_scale.size(), QImage::Format_RGB32);
    // The bars go into a copy, which leaves the cached scale unmarked for the next paint.
    QImage picture = m_scale.copy();
    {
        QPainter barPainter(&bars);
        QtPainterDC barDc(&barPainter);
        DrawBarPicture(&barDc);
        QPainter picturePainter(&picture);
        QtPainterDC pictureDc(&picturePainter);
        // A blue bar (0,0,255) turns white into yellow (255,255,0) but a black grid line into
        // blue, so the grid stays visible through the bars.
        pictureDc.BitBlt(0, 0, picture.width(), picture.height(), &barDc, 0, 0, SRCINVERT);
        // Only the inner area is copied, at the same offsets, so the frame drawn earlier survives.
        dc.BitBlt(inner.left, inner.top, inner.Width(), inner.Height(), &pictureDc, inner.left, inner.top, SRCCOPY);
    }
    if (m_highlighted) dc.InvertRect(client);
}
