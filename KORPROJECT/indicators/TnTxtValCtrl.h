#pragma once

#include "KORPROJECT/displays/DsplElem.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/value/VkRange.h"

// The digital value display: date and time of the last value, and mean,
// minimum and maximum (value indices 0, 1, 2) with their unit.
class TnTxtValCtrl : public DsplElem {
public:
    TnTxtValCtrl(const VkRange& range, const VkValue& value, RbUnit* unit, int decimals);

    // Selecting inverts the next paint only; a later repaint shows it plain.
    void SetHighlight(int on);
    // The paint on any surface.
    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_highlighted = 0;
    bool m_invertNext = false;
    VkRange m_shownRange;
    _CNumStringFlags m_format;
};
