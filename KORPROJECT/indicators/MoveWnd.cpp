#include "KORPROJECT/indicators/MoveWnd.h"

#include "KORPROJECT/displays/DsplComp.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kLightGrey(0xC0, 0xC0, 0xC0);
const QRect kOutOfSight(-1000, -1000, 900, 900);

void MoveBy(CRect& rect, int dx, int dy)
{
    rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

CRect ClampToLimits(CRect rect, const CRect& limits)
{
    // With limits 0 to 100, a rectangle from 90 to 120 moves by -20 to 70 to 100.
    if (rect.left < limits.left) MoveBy(rect, limits.left - rect.left, 0);
    if (rect.right > limits.right) MoveBy(rect, limits.right - rect.right, 0);
    if (rect.top < limits.top) MoveBy(rect, 0, limits.top - rect.top);
    if (rect.bottom > limits.bottom) MoveBy(rect, 0, limits.bottom - rect.bottom);
    return rect;
}

MoveWnd::MoveWnd(QWidget* display) : QWidget(display), m_display(display)
{
    QWidget::hide();
}

void MoveWnd::StartDrag(DsplComp* dragged, const CRect& limits, const CPoint& start)
{
    m_start = start;
    m_limits = limits;
    m_dragged = dragged;
    // mapTo requires the display to be an ancestor of the dragged window.
    const QPoint origin = dragged->mapTo(m_display, QPoint(0, 0));
    m_startRect = CRect(CPoint(origin.x(), origin.y()), CSize(dragged->width(), dragged->height()));
    const CRect client = dragged->ClientRect();
    m_clientOffset = QPoint((dragged->width() - client.Width()) / 2, (dragged->height() - client.Height()) / 2);
    m_snapshot = dragged->grab(QRect(m_clientOffset, QSize(client.Width(), client.Height()))).toImage();
    // Only a visible widget can grab the mouse, so the window is shown outside the display's area
    // until the first move.
    setGeometry(kOutOfSight);
    show();
    raise();
    setCursor(Qt::CrossCursor);
    grabMouse(Qt::CrossCursor);
}

CRect MoveWnd::TargetRect(const QPoint& local) const
{
    const QPoint at = mapTo(m_display, local);
    CRect rect = m_startRect;
    // The offset is taken from the drag's start, not from the last position, so clamping at a
    // limit adds up no error.
    MoveBy(rect, at.x() - m_start.x, at.y() - m_start.y);
    return ClampToLimits(rect, m_limits);
}

void MoveWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragged) return;
    const QPoint local = event->position().toPoint();
    if (mapTo(m_display, local) != QPoint(m_start.x, m_start.y)) {
        m_dragged->QWidget::hide();
        const CRect rect = TargetRect(local);
        setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        repaint();
    }
    event->accept();
}

void MoveWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragged) return;
    const CRect rect = TargetRect(event->position().toPoint());
    QWidget* parent = m_dragged->parentWidget();
    // move() expects the parent's coordinates, while the target is in the display's.
    const QPoint to = parent ? parent->mapFrom(m_display, QPoint(rect.left, rect.top)) : QPoint(rect.left, rect.top);
    m_dragged->move(to);
    QWidget::hide();
    m_dragged->QWidget::show();
    // Clearing the pointer makes later mouse events harmless to a finished drag.
    m_dragged = nullptr;
    m_snapshot = QImage();
    releaseMouse();
    event->accept();
}

void MoveWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kLightGrey);
    painter.drawImage(m_clientOffset, m_snapshot);
}
