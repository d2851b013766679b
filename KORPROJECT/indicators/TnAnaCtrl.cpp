/*
 * Draws a needle meter in two layers. The scale with its ticks, texts and hub is kept as a picture
 * in m_scale, and paintEvent copies it and draws the needles over it. Setters that change the
 * scale clear m_scaleValid, which makes the next paint rebuild the picture, while SetValue only
 * asks for the needle's old and new areas. Drawing code calls ComputeScaling first and then pushes
 * a per cent scaling, which it must pop again.
 */
#include "KORPROJECT/indicators/TnAnaCtrl.h"

#include "KORPROJECT/indicators/IndicatorText.h"
#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "VASKO32/quantity/RbUnit.h"
#include "WVS/log/Log.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using meter::TickLevel;
using meter::TickPlan;

namespace {

constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr COLORREF kNeedleColors[3] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)};

struct TickStyle {
    int penWidth;
    int length;       // percent of W inwards from the arc
    int labelOffset;  // percent of W inwards from the arc
    int fontPercent;
};
// Indexed by TickLevel, so the rows are fine, medium and major.
constexpr TickStyle kTickStyles[3] = {{1, 5, 7, 2}, {1, 7, 9, 3}, {2, 10, 12, 4}};

}  // namespace

TnAnaCtrl::TnAnaCtrl(const VkRange& range, const VkValue& initial, RbUnit* unit, int powerFactorMode)
{
    // Comes before SetValue, which converts the initial value according to this mode.
    SetComplementMode(powerFactorMode);
    SetEndTexts({}, {});
    SetCapabilities(kCapValue | kCapDisplayType | kCapUnit | kCapText);
    SetNbOfValues(3);
    SetValue(initial, 0, 0);
    SetLogicalSize(2, 1);
    SetMargin(5);
    ApplyRange(range);
    for (int i = 0; i < 3; ++i) {
        m_thickPens[i] = std::make_unique<CPen>(PS_SOLID, 3, kNeedleColors[i]);
        m_thinPens[i] = std::make_unique<CPen>(PS_SOLID, 1, kNeedleColors[i]);
    }
    m_unit = unit;
    SetMinTickSpacing(2);
    SetBorder(3, 1);
}

TnAnaCtrl::~TnAnaCtrl()
{
    zebutil::TrcMsgLn("Start ~TnAnaCtrl()");
    zebutil::TrcMsgLn("delete ScalBitMap");
    zebutil::TrcMsgLn("delete pens");
}

void TnAnaCtrl::ApplyRange(const VkRange& range)
{
    VkRange ordered = range;
    ordered.SetOrdered();
    DsplElem::SetDisplayType(meter::RangeExponent(ordered.Min(), ordered.Max()));  // a refused one stays
    // Uses the stored display type rather than the computed exponent, because a refused exponent
    // leaves the old one in force. A range of 0 to 400 gets type 1 and is shown as 0 to 4000.
    m_shownRange = ordered * std::pow(10.0, m_displayType);
    ScaleChanged();
}

void TnAnaCtrl::ScaleChanged()
{
    m_scaleValid = false;
    Invalidate();
}

int TnAnaCtrl::SetValue(const VkValue& value, int index, int /*redraw*/)
{
    VkValue shown = value;
    if (m_complementMode) {
        const float v = value.GetValue();
        // Turns a power factor into its distance from 1 with the sign kept, which puts 1 in the
        // middle of the scale: 0.9 becomes 0.1 and -0.9 becomes -0.1. Zero takes the negative
        // branch and gives -1.
        shown.SetValue(v >= kFloatEpsilon ? 1 - v : -1 - v);
    }
    DsplComp::SetValue(shown, index, 0);
    if (index < 0 || index > 2 || !m_created || !m_visible) return 1;
    // The extent remembered from the last paint covers the old needle, which has to be erased.
    update(m_needleExtents[index].left, m_needleExtents[index].top, m_needleExtents[index].Width(),
           m_needleExtents[index].Height());
    // Worked out after the value is stored, so this is the needle's new area.
    const CRect now = NeedleExtent(index);
    update(now.left, now.top, now.Width(), now.Height());
    return 1;
}

int TnAnaCtrl::SetRange(const VkRange& range)
{
    if (range != m_shownRange) ApplyRange(range);
    return 1;
}

int TnAnaCtrl::SetPowerFactorMode(int on)
{
    if (on != m_complementMode) {
        SetComplementMode(on);
        ScaleChanged();
    }
    return 1;
}

int TnAnaCtrl::SetSweepAngle(int degrees)
{
    if (degrees != m_sweep) {
        m_sweep = degrees;
        ScaleChanged();
    }
    return 1;
}

int TnAnaCtrl::SetMinTickSpacing(int millimetres)
{
    if (millimetres != m_minTickSpacing) {
        m_minTickSpacing = millimetres;
        ScaleChanged();
    }
    return 1;
}

int TnAnaCtrl::SetColor(int index, COLORREF color)
{
    // Index 0 is the background, and 1 to 3 are the fine, medium and major tick colours.
    if (index == 0) m_background = color;
    if (index >= 1 && index <= 3) m_tickColors[index - 1] = color;
    ScaleChanged();
    return 1;
}

int TnAnaCtrl::SetEndTexts(const std::string& atMin, const std::string& atMax)
{
    if (atMin != m_endTextMin || atMax != m_endTextMax) {
        m_endTextMin = atMin;
        m_endTextMax = atMax;
        ScaleChanged();
    }
    return 1;
}

int TnAnaCtrl::SetUnit(RbUnit* unit)
{
    // The unit's name is part of the scale picture, so the picture has to be rebuilt.
    m_scaleValid = false;
    return DsplElem::SetUnit(unit);
}

int TnAnaCtrl::SetDisplayType(int type)
{
    const int done = DsplElem::SetDisplayType(type);
    ScaleChanged();
    return done;
}

TickPlan TnAnaCtrl::GetTickPlan(int minSpacingPixels)
{
    // m_num is the fitted width in pixels that the plan needs, so the scaling must be current.
    ComputeScaling();
    return meter::PlanTicks(m_shownRange.Min(), m_shownRange.Max(), m_num, minSpacingPixels, m_complementMode);
}

int TnAnaCtrl::TickSpacingPixels(CDC* dc) const
{
    const int previous = dc->SetMapMode(MM_LOMETRIC);
    // MM_LOMETRIC counts tenths of a millimetre, so 2 mm are 20 units. Taking the difference of
    // two converted points cancels the origin.
    CPoint ends[2] = {{0, 0}, {m_minTickSpacing * 10, 0}};
    dc->LPtoDP(ends, 2);
    // SetMapMode returns 0 on failure, and MM_TEXT then stands in for the unknown mode.
    dc->SetMapMode(previous ? previous : MM_TEXT);
    return std::abs(ends[1].x - ends[0].x);
}

CPoint TnAnaCtrl::Pivot() const
{
    return {ScaleX(50), ScaleY(50)};
}

// Scale texts grow with the dial but stay readable on small ones.
int TnAnaCtrl::ScaleTextHeight(int percent) const
{
    return std::max(Scale(percent) + 1, indicators::ReadableTextHeight());
}

void TnAnaCtrl::DrawText(CDC* dc, const std::string& text, CPoint anchor, int angle, COLORREF color)
{
    dc->SetTextColor(color);
    const CPoint at = meter::LabelPosition(anchor, angle, dc->GetTextExtent(text));
    dc->TextOut(at.x, at.y, text);
}

void TnAnaCtrl::DrawTick(CDC* dc, TickLevel level, int64_t tenths, int angle, const TickPlan& plan)
{
    const TickStyle& style = kTickStyles[level];
    const CPoint pivot = Pivot();
    if (plan.tickOn[level]) {
        CPen pen(PS_SOLID, style.penWidth, m_tickColors[level]);
        CPen* old = dc->SelectObject(&pen);
        const CPoint outer = meter::PointAt(pivot, Scale(50), angle);
        // Radius and length are per cent of the fitted width: a major tick runs from 50 in to 40.
        const CPoint inner = meter::PointAt(pivot, Scale(50 - style.length), angle);
        dc->MoveTo(outer.x, outer.y);
        dc->LineTo(inner.x, inner.y);
        dc->SelectObject(old);
    }
    if (plan.labelOn[level]) {
        std::string label;
        // Tenths become shown units, and the display type then shifts the decimal point: 20000
        // tenths are 2000, which type 1 writes as "200".
        FormatNumber(static_cast<double>(tenths) / 10, m_displayType, label);
        const auto font = indicators::ArialFont(ScaleTextHeight(style.fontPercent));
        CFont* old = dc->SelectObject(font.get());
        DrawText(dc, label, meter::PointAt(pivot, Scale(50 - style.labelOffset), angle), angle,
                 m_tickColors[meter::kMajor]);
        dc->SelectObject(old);
    }
}

void TnAnaCtrl::DrawScale(CDC* dc, int minSpacingPixels)
{
    // Must precede the push, because GetTickPlan recomputes the fitted scaling.
    const TickPlan plan = GetTickPlan(minSpacingPixels);
    PushScaling(-1, 100, -1, -1);
    const meter::Sweep sweep = meter::SweepAngles(m_sweep);
    const double min = m_shownRange.Min();
    const double max = m_shownRange.Max();
    dc->SetBkMode(TRANSPARENT);
    const CBrush background(m_background);
    dc->FillRect(ClientRect(), &background);
    Draw3DFrame(dc);

    TickPlan ends = plan;
    // Both range ends get a major tick and label even when the plan has switched that level off.
    ends.tickOn[meter::kMajor] = ends.labelOn[meter::kMajor] = true;
    const CPoint pivot = Pivot();
    const int arc = Scale(50);
    const auto endFont = indicators::ArialFont(ScaleTextHeight(4));
    auto endText = [&](const std::string& text, int angle) {
        CFont* old = dc->SelectObject(endFont.get());
        DrawText(dc, text, meter::PointAt(pivot, arc, angle), angle, m_tickColors[meter::kMajor]);
        dc->SelectObject(old);
    };
    if (plan.marks) DrawTick(dc, meter::kMajor, static_cast<int64_t>(std::llround(10 * min)), sweep.start, ends);
    // The end texts stand 5 degrees beyond the scale, where an out-of-range needle stops. They are
    // drawn even when the plan has no marks.
    endText(m_endTextMin, sweep.start + 50);
    if (plan.marks) {
        const int64_t fine = plan.step[meter::kFine];
        // A plan with marks has a fine step of at least 1, so this division is sound. With fine 10
        // and major 100, each tenth index is a major tick.
        const int64_t majorEvery = plan.step[meter::kMajor] / fine;
        const int64_t mediumEvery = plan.step[meter::kMedium] / fine;
        int64_t index = plan.firstIndex;
        for (int64_t x = plan.first; x <= plan.last; x += fine, ++index) {
            const int angle = meter::ScaleAngle(x, min, max, sweep);
            if (plan.tickOn[meter::kMajor] && majorEvery && index % majorEvery == 0) {
                DrawTick(dc, meter::kMajor, x, angle, plan);
            } else if (plan.tickOn[meter::kMedium] && mediumEvery && index % mediumEvery == 0) {
                DrawTick(dc, meter::kMedium, x, angle, plan);
            } else if (!m_complementMode ||
                       std::trunc(std::fabs(x / 10.0) / std::pow(10.0, m_displayType - 1)) == 0) {
                // In power factor mode fine ticks appear only within 0.1 of the middle. With type
                // 4 a shown 500 gives 500 / 1000, cut to 0, and is drawn; 1500 gives 1 and is left
                // out.
                DrawTick(dc, meter::kFine, x, angle, plan);
            }
        }
        DrawTick(dc, meter::kMajor, static_cast<int64_t>(std::llround(10 * max)), sweep.end, ends);
    }
    endText(m_endTextMax, sweep.end - 50);

    CPen hubPen(PS_SOLID, 1, m_hubColor);
    CBrush hubBrush(m_hubColor);
    CPen* oldPen = dc->SelectObject(&hubPen);
    CBrush* oldBrush = dc->SelectObject(&hubBrush);
    // An ellipse excludes its right and bottom edges, hence the added pixel.
    dc->Ellipse(ScaleX(45), ScaleY(45), ScaleX(55) + 1, ScaleY(55) + 1);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);

    if (m_unit) {
        const CRect client = ClientRect();
        const auto font = indicators::ArialFont(Scale(6) + 8);
        CFont* old = dc->SelectObject(font.get());
        dc->SetTextColor(m_tickColors[meter::kMajor]);
        dc->TextOut(client.Width() * 5 / 100, client.Height() * 5 / 100, m_unit->GetShortName());
        dc->SelectObject(old);
    }
    PopScaling();
}

// Computes the needle's three points, or returns false for a value whose time was never set. The
// caller must have pushed the per cent scaling, as Pivot and Scale rely on it.
bool TnAnaCtrl::NeedleOf(int index, Needle* needle) const
{
    const VkValue value = GetValue(index);
    if (indicators::IsZeroTime(value.GetTimestamp())) return false;
    const meter::Sweep sweep = meter::SweepAngles(m_sweep);
    const int angle = meter::NeedleAngle(
        meter::ValueAngle(value.GetValue(), m_displayType, m_shownRange.Min(), m_shownRange.Max(), sweep), sweep);
    const CPoint pivot = Pivot();
    const CPoint tip = meter::PointAt(pivot, Scale(40), angle);
    needle->tip = tip;
    // Tail and end each add a fifth of the needle's length, so the end reaches 48 % of the width,
    // just inside the arc at 50. With the pivot at y 100 and the tip at 20, the tail is at 116 and
    // the end at 4.
    needle->tail = {pivot.x + (pivot.x - tip.x) / 5, pivot.y + (pivot.y - tip.y) / 5};
    needle->end = {tip.x + (tip.x - pivot.x) / 5, tip.y + (tip.y - pivot.y) / 5};
    return true;
}

CRect TnAnaCtrl::NeedleExtent(int index)
{
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    Needle needle;
    CRect extent;
    if (NeedleOf(index, &needle)) {
        const auto [minX, maxX] = std::minmax({needle.tail.x, needle.tip.x, needle.end.x});
        const auto [minY, maxY] = std::minmax({needle.tail.y, needle.tip.y, needle.end.y});
        // The margin of 3 leaves room for the 3-pixel pen, and the extra 1 is there because right
        // and bottom are exclusive.
        extent = CRect(minX - 3, minY - 3, maxX + 1 + 3, maxY + 1 + 3);
    }
    PopScaling();
    return extent;
}

void TnAnaCtrl::DrawNeedles(CDC* dc)
{
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    CPen* old = dc->GetCurrentPen();
    for (int i = 0; i < 3; ++i) {
        Needle needle;
        if (!NeedleOf(i, &needle)) continue;
        dc->SelectObject(m_thickPens[i].get());
        dc->MoveTo(needle.tail.x, needle.tail.y);
        dc->LineTo(needle.tip.x, needle.tip.y);
        dc->SelectObject(m_thinPens[i].get());
        // Continues from the tip, where the thick line left the current position.
        dc->LineTo(needle.end.x, needle.end.y);
    }
    dc->SelectObject(old);
    PopScaling();
    // Remembered for the next SetValue. It runs after the pop because NeedleExtent computes and
    // pushes its own scaling.
    for (int i = 0; i < 3; ++i) m_needleExtents[i] = NeedleExtent(i);
}

void TnAnaCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    if (!m_scaleValid || m_scale.size() != size()) {
        m_scale = QImage(size(), QImage::Format_RGB32);
        QPainter scalePainter(&m_scale);
        QtPainterDC scaleDc(&scalePainter);
        // The spacing is measured on the window's context, so millimetres follow the surface the
        // user sees, not the picture.
        DrawScale(&scaleDc, TickSpacingPixels(&dc));
        m_scaleValid = true;
    }
    {
        // A QImage takes one active painter at a time, so this one opens only after the painter
        // that drew the scale has ended with its block.
        QPainter scalePainter(&m_scale);
        QtPainterDC scaleDc(&scalePainter);
        dc.BitBlt(0, 0, width(), height(), &scaleDc, 0, 0, SRCCOPY);
    }
    DrawNeedles(&dc);
}

void TnAnaCtrl::resizeEvent(QResizeEvent* event)
{
    DsplElem::resizeEvent(event);
    ComputeScaling();
}

VkRange ShownRangeFromPowerFactor(const VkRange& range)
{
    // Only the minimum counts: 0.5 to 1 becomes -0.5 to 0.5, with power factor 1 at 0.
    return {range.Min() - 1, 1 - range.Min()};
}

VkRange PowerFactorRangeFromShown(const VkRange& range)
{
    // Reverses the conversion above, with 1 as the fixed maximum: -0.5 to 0.5 gives 0.5 to 1.
    return {range.Min() + 1, 1};
}
