#pragma once

#include "KORPROJECT/displays/DsplElem.h"
#include "KORPROJECT/indicators/HarmonicGeometry.h"
#include "PLATFORM/gdi/Brush.h"
#include "VASKO32/value/VkRange.h"

#include <QImage>

#include <array>

// The harmonics bar chart of a three-phase quantity: orders 1 to 40, a bar
// per phase, over a logarithmic scale. The bars are laid over the scale by
// exclusive-or, so their brushes are the complements of the shown colours.
class TnHarmonicCtrl : public DsplElem {
public:
    TnHarmonicCtrl(const VkRange& range, RbUnit* unit);

    int SetRange(const VkRange& range);
    int SetUnit(RbUnit* unit) override;
    void SetHighlight(int on);

    // The brush colours of the three phases.
    std::array<COLORREF, 3> GetPhaseBrushColors() const;
    // Each picture on any surface; the paint lays them over each other.
    void DrawScalePicture(CDC* dc);
    void DrawBarPicture(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    harmonics::Areas Areas() const { return harmonics::LayoutAreas(ClientRect()); }
    int FontHeight();

    int m_highlighted = 0;
    VkRange m_shownRange;
    bool m_rebuildScale = true;
    CRect m_whole;
    QImage m_scale;
    std::array<CBrush, 3> m_phaseBrushes;
};
