/*
 * Keeps a running sum per value index and prints the latest value, its stamp, the sum of index 0
 * and the start of counting. AddValue feeds both the sum and the base class's current value, so
 * the two stay in step. ResetValues clears the sums and sets m_startPending; Draw then settles the
 * start time on its first run after a value has been added, which means that painting changes
 * state here.
 */
#include "KORPROJECT/indicators/TnEnergyValCtrl.h"

#include "KORPROJECT/indicators/IndicatorStrings.h"
#include "KORPROJECT/indicators/IndicatorText.h"
#include "KORPROJECT/indicators/TextLayout.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QPainter>

using indicators::Caption;

TnEnergyValCtrl::TnEnergyValCtrl(const VkRange& range, const VkValue& /*value*/, RbUnit* unit)
    : m_shownRange(range)
{
    SetCapabilities(kCapValue | kCapDisplayType | kCapUnit | kCapText);
    // Runs the override below, which also creates the three sums; AddValue would reject each index
    // without them.
    SetNbOfValues(3);
    SetLogicalSize(1, 1);
    SetMargin(0);
    SetBorder(3, 1);
    m_unit = unit;
}

void TnEnergyValCtrl::SetNbOfValues(int n)
{
    // A new count discards the old sums, and zero or a negative count leaves none.
    m_sums.assign(n > 0 ? static_cast<size_t>(n) : 0, Sum());
    DsplElem::SetNbOfValues(n);
}

void TnEnergyValCtrl::ResetValues()
{
    // The stamp marks the sum as reset, so Draw can show a count of 0 before anything new has been
    // added.
    for (Sum& sum : m_sums) sum = {0, VkTime()};
    m_startPending = 1;
    m_summed = 0;
    Invalidate();
}

int TnEnergyValCtrl::AddValue(const VkValue& value, int index, int redraw)
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. A
    // refused value reaches neither the sum nor the display.
    if (index < 0 || static_cast<size_t>(index) >= m_sums.size()) return 0;
    m_sums[static_cast<size_t>(index)].value += value.GetValue();
    m_summed = 1;
    return DsplComp::SetValue(value, index, redraw);
}

int TnEnergyValCtrl::SetRange(const VkRange& /*range*/)
{
    Invalidate();
    return 1;
}

void TnEnergyValCtrl::SetHighlight(int on)
{
    if (on == m_highlighted) return;
    m_highlighted = on;
    Invalidate();
}

void TnEnergyValCtrl::Draw(CDC* dc)
{
    Draw3DFrame(dc);
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    dc->SetBkMode(TRANSPARENT);
    const auto font = indicators::ArialFont(Scale(10));
    CFont* oldFont = dc->SelectObject(font.get());
    const CRect client = ClientRect();
    const indicators::EnergyColumns col = indicators::EnergyColumnsOf(client);
    _CNumStringFlags format{2, true};
    const std::string unit = m_unit ? m_unit->GetShortName() : std::string();
    auto number = [&](int y, const std::string& text) {
        dc->TextOut(col.value, y, text);
        dc->TextOut(col.unit, y, unit);
    };
    const VkValue last = GetValue(0);
    const VkTime& lastStamp = last.GetTimestamp();

    dc->TextOut(col.caption, ScaleY(5), Caption(indicators::kStrLastValue));
    if (m_hasValue) number(ScaleY(15), CNumString(last.GetValue(), true, &format));
    dc->TextOut(col.caption, ScaleY(25), Caption(indicators::kStrDate));
    if (m_hasValue) dc->TextOut(col.date, ScaleY(25), indicators::DateText(lastStamp));
    dc->TextOut(col.caption, ScaleY(35), Caption(indicators::kStrTime));
    if (m_startPending && m_summed) {
        m_startTime = lastStamp;
        m_startPending = 0;
    }
    if (m_hasValue) dc->TextOut(col.date, ScaleY(35), indicators::TimeText(lastStamp));
    dc->TextOut(col.caption, ScaleY(50), Caption(indicators::kStrCount));
    if (!m_sums.empty() && (m_summed || !indicators::IsZeroTime(m_sums[0].stamp))) {
        // The sum is stored unconverted and goes through the unit only for display; without a unit
        // the stored number is shown.
        const double sum = m_unit ? m_unit->FromSi(m_sums[0].value) : m_sums[0].value;
        number(ScaleY(60), CNumString(sum, true, &format));
    }
    dc->TextOut(col.caption, ScaleY(70), Caption(indicators::kStrCountStart));
    dc->TextOut(col.caption, ScaleY(80), Caption(indicators::kStrDate));
    if (!m_startPending) dc->TextOut(col.date, ScaleY(80), indicators::DateText(m_startTime));
    dc->TextOut(col.caption, ScaleY(90), Caption(indicators::kStrTime));
    if (!m_startPending) dc->TextOut(col.date, ScaleY(90), indicators::TimeText(m_startTime));
    dc->SelectObject(oldFont);
    PopScaling();
    // Inverted last, so that frame and text are covered too, and on each paint while the highlight
    // is on.
    if (m_highlighted) dc->InvertRect(client);
}

void TnEnergyValCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    Draw(&dc);
}
