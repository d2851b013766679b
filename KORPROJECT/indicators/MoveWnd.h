#pragma once

#include "PLATFORM/geometry/Geometry.h"

#include <QImage>
#include <QWidget>

class DsplComp;

// The rectangle moved, without changing its size, into the limits: left,
// then right, then top, then bottom, so one larger than the limits ends at
// their right and bottom edges.
CRect ClampToLimits(CRect rect, const CRect& limits);

// While an indicator is dragged inside a display, this child window of the
// display shows a snapshot of it and follows the mouse within limits; the
// indicator itself is hidden until the release moves it there. The creator
// deletes the object after the drag.
class MoveWnd : public QWidget {
public:
    explicit MoveWnd(QWidget* display);

    // limits and start are in the display's client coordinates.
    void StartDrag(DsplComp* dragged, const CRect& limits, const CPoint& start);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the dragged window goes for a mouse position in this window.
    CRect TargetRect(const QPoint& local) const;

    QWidget* m_display;
    CPoint m_start;
    CRect m_limits;
    CRect m_startRect;
    DsplComp* m_dragged = nullptr;
    QPoint m_clientOffset;  // of the dragged window's client area
    QImage m_snapshot;
};
