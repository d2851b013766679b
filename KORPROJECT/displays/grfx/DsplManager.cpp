#include "KORPROJECT/displays/grfx/DsplManager.h"

#include <QResizeEvent>

namespace {

constexpr int kManagerId = 1;

}  // namespace

int DsplManager::Create(QWidget* host, const CRect& rect)
{
    if (!m_created) {
        if (!host) return 0;
        SetHostWindow(host);
        m_rect = rect;
        m_id = kManagerId;
        AttachWindow();
        QWidget::show();
        m_created = 1;
        m_visible = 1;
    }
    Layout();
    for (int i = 0; i < GetCount(); ++i) ChildAt(i)->Create();
    // Windows made just now were skipped above, and so were their children.
    Layout();
    return 1;
}

// A window without parent component keeps no proportional place of its own.
void DsplManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rect.right = m_rect.left + event->size().width();
    m_rect.bottom = m_rect.top + event->size().height();
    Layout();
}
