/*
 * Draws a centred caption in a 3D frame and turns a left press into an action notice followed by a
 * reset of the parent's values. The second argument of SetBorder follows the mouse, 1 on press and
 * 0 on release, while m_border supplies the first one again.
 */
#include "KORPROJECT/indicators/TnButCtrl.h"

#include "KORPROJECT/indicators/IndicatorText.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QMouseEvent>
#include <QPainter>

TnButCtrl::TnButCtrl(const std::string& caption)
{
    SetCapabilities(kCapValue | kCapText);
    SetLogicalSize(10, 1);
    SetMargin(0);
    m_text = caption;
    SetBorder(3, 0);
}

void TnButCtrl::Draw(CDC* dc)
{
    Draw3DFrame(dc);
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    dc->SetBkMode(TRANSPARENT);
    const auto font = indicators::ArialFont(Scale(8));
    CFont* oldFont = dc->SelectObject(font.get());
    const CRect client = ClientRect();
    const CSize extent = dc->GetTextExtent(m_text);
    // A text 40 wide in a client 100 wide starts at x 30; a wider text gets a negative start and
    // overhangs both sides evenly.
    dc->TextOut((client.Width() - extent.cx) / 2, (client.Height() - extent.cy) / 2, m_text);
    dc->SelectObject(oldFont);
    PopScaling();
}

void TnButCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    Draw(&dc);
}

void TnButCtrl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    SetBorder(m_border, 1);
    NotifyAction(this);
    if (m_parent) m_parent->ResetValues();
}

void TnButCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) SetBorder(m_border, 0);
}

// A quick second click presses again.
void TnButCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
