#pragma once

#include "KORPROJECT/displays/DsplElem.h"

// A push button drawn as a display element: pressing it tells the element
// tree and resets the parent's values. The frame is raised at rest and sunken
// while pressed; the press holds the mouse, so a release outside counts too.
class TnButCtrl : public DsplElem {
public:
    explicit TnButCtrl(const std::string& caption);

    // The paint on any surface.
    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
