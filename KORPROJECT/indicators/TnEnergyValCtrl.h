#pragma once

#include "KORPROJECT/displays/DsplElem.h"
#include "VASKO32/value/VkRange.h"

#include <vector>

// The energy counter: the last value with its date and time, the sum of the
// values since the last reset, and when counting began. Sums are doubles, so
// small values still count after a long run.
class TnEnergyValCtrl : public DsplElem {
public:
    TnEnergyValCtrl(const VkRange& range, const VkValue& value, RbUnit* unit);

    void SetNbOfValues(int n) override;
    void ResetValues() override;
    int AddValue(const VkValue& value, int index, int redraw);
    int SetRange(const VkRange& range);
    void SetHighlight(int on);
    // The paint on any surface.
    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Sum {
        double value = 0;
        VkTime stamp{0, 0};  // the reset that started it; zero before the first
    };

    std::vector<Sum> m_sums;
    VkRange m_shownRange;
    int m_highlighted = 0;
    int m_startPending = 1;
    int m_summed = 0;
    VkTime m_startTime{0, 0};
};
