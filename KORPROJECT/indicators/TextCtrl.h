#pragma once

#include "KORPROJECT/displays/DsplElem.h"

// An indicator's title: one line in the largest font that fits, inverted
// while the indicator is selected.
class TextCtrl : public DsplElem {
public:
    explicit TextCtrl(const std::string& text);

    void SetHighlight(int on);
    // The paint on any surface.
    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_highlighted = 0;
};
