#pragma once

#include "KORPROJECT/displays/DsplElem.h"
#include "KORPROJECT/indicators/MeterGeometry.h"
#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/gdi/Pen.h"
#include "VASKO32/value/VkRange.h"

#include <QImage>

#include <array>
#include <memory>
#include <string>

// The needle meter: a half dial with ticks, labels and the unit, and needles
// for the mean (blue), minimum (green) and maximum (red) of one phase. The
// element's display type is a decimal exponent of the shown range. GUI thread
// only: values repaint the needles' areas over the cached scale.
class TnAnaCtrl : public DsplElem {
public:
    TnAnaCtrl(const VkRange& range, const VkValue& initial, RbUnit* unit, int powerFactorMode);
    ~TnAnaCtrl() override;

    int SetValue(const VkValue& value, int index, int redraw);
    int SetRange(const VkRange& range);
    int SetPowerFactorMode(int on);
    int SetSweepAngle(int degrees);
    int SetMinTickSpacing(int millimetres);
    // 0 background, 1 fine, 2 medium, 3 major tick colour.
    int SetColor(int index, COLORREF color);
    int SetEndTexts(const std::string& atMin, const std::string& atMax);
    int SetUnit(RbUnit* unit) override;
    int SetDisplayType(int type) override;

    const VkRange& GetShownRange() const { return m_shownRange; }
    meter::TickPlan GetTickPlan(int minSpacingPixels);
    // The tick spacing in device pixels on that surface.
    int TickSpacingPixels(CDC* dc) const;
    // The scale and the needles, each on any surface; the paint uses both.
    void DrawScale(CDC* dc, int minSpacingPixels);
    void DrawNeedles(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Needle {
        CPoint tail, tip, end;
    };
    // Shown range and display type from a range as given.
    void ApplyRange(const VkRange& range);
    void ScaleChanged();
    CPoint Pivot() const;
    bool NeedleOf(int index, Needle* needle) const;
    CRect NeedleExtent(int index);
    void DrawTick(CDC* dc, meter::TickLevel level, int64_t tenths, int angle, const meter::TickPlan& plan);
    // Cell height of a scale text at that percentage of the dial's width.
    int ScaleTextHeight(int percent) const;
    void DrawText(CDC* dc, const std::string& text, CPoint anchor, int angle, COLORREF color);

    VkRange m_shownRange;
    int m_sweep = 150;
    int m_minTickSpacing = 2;
    QImage m_scale;
    bool m_scaleValid = false;
    std::array<CRect, 3> m_needleExtents{};
    COLORREF m_background = RGB(255, 255, 250);
    COLORREF m_tickColors[3] = {RGB(64, 0, 0), RGB(0, 64, 0), RGB(0, 0, 64)};
    COLORREF m_hubColor = RGB(0, 0, 0);
    std::array<std::unique_ptr<CPen>, 3> m_thickPens;
    std::array<std::unique_ptr<CPen>, 3> m_thinPens;
    std::string m_endTextMin;
    std::string m_endTextMax;
};

// The power-factor range as the dial shows it, and back.
VkRange ShownRangeFromPowerFactor(const VkRange& range);
VkRange PowerFactorRangeFromShown(const VkRange& range);
