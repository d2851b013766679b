/*
 * Prints the date and time of value 0 and below them up to three rows: minimum, mean and maximum.
 * The highlight works once: SetHighlight sets m_invertNext, and the next Draw on any surface
 * inverts its picture and clears the flag.
 */
#include "KORPROJECT/indicators/TnTxtValCtrl.h"

#include "KORPROJECT/indicators/IndicatorStrings.h"
#include "KORPROJECT/indicators/IndicatorText.h"
#include "KORPROJECT/indicators/TextLayout.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QPainter>

using indicators::Caption;

TnTxtValCtrl::TnTxtValCtrl(const VkRange& range, const VkValue& /*value*/, RbUnit* unit, int decimals)
    : m_shownRange(range), m_format{decimals, true}
{
    SetCapabilities(kCapValue | kCapDisplayType | kCapUnit | kCapText);
    SetNbOfValues(3);
    SetLogicalSize(1, 1);
    SetMargin(0);
    SetBorder(3, 1);
    m_unit = unit;
}

void TnTxtValCtrl::SetHighlight(int on)
{
    // Repeating the same state does not invert again; the highlight has to go off before it can be
    // set anew.
    if (on == m_highlighted) return;
    m_highlighted = on;
    // Switching off also cancels an inversion that has not been painted yet.
    m_invertNext = on != 0;
    Invalidate();
}

void TnTxtValCtrl::Draw(CDC* dc)
{
    Draw3DFrame(dc);
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    dc->SetBkMode(TRANSPARENT);
    const auto font = indicators::ArialFont(Scale(17));
    CFont* oldFont = dc->SelectObject(font.get());
    const CRect client = ClientRect();
    const indicators::ValueLayout layout = indicators::ValueLayoutOf(client);
    const std::string unit = m_unit ? m_unit->GetShortName() : std::string();
    const VkTime stamp = GetValue(0).GetTimestamp();

    dc->TextOut(layout.caption, layout.lines[0], Caption(indicators::kStrDate));
    if (m_hasValue) dc->TextOut(layout.date, layout.lines[0], indicators::DateText(stamp));
    dc->TextOut(layout.caption, layout.lines[1], Caption(indicators::kStrTime));
    if (m_hasValue) dc->TextOut(layout.date, layout.lines[1], indicators::TimeText(stamp));
    const struct {
        int index;
        uint32_t caption;
        int line;
        bool always;
    } values[] = {{1, indicators::kStrMin, 2, false}, {0, indicators::kStrMean, 3, true}, {2, indicators::kStrMax, 4, false}};
    for (const auto& v : values) {
        const VkValue value = GetValue(v.index);
        // Minimum and maximum appear only once they carry a time stamp. The mean row is drawn
        // regardless, even before the first value arrives.
        if (!v.always && indicators::IsZeroTime(value.GetTimestamp())) continue;
        const int y = layout.lines[v.line];
        dc->TextOut(layout.caption, y, Caption(v.caption));
        CRect box(layout.date, y, layout.numberRight, layout.numberBottom);
        // Numbers line up at their right edge; without clipping, one too wide for the box runs out
        // to the left instead of losing digits.
        dc->DrawText(CNumString(value.GetValue(), true, &m_format), &box, DT_RIGHT | DT_NOCLIP);
        dc->TextOut(layout.unit, y, unit);
    }
    dc->SelectObject(oldFont);
    PopScaling();
    if (m_invertNext) dc->InvertRect(client);
    m_invertNext = false;
}

void TnTxtValCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    Draw(&dc);
}
