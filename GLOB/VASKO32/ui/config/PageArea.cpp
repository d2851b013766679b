#include "VASKO32/ui/config/PageArea.h"

#include <QCoreApplication>
#include <QGridLayout>

PageArea::PageArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setWidgetResizable(true);
    // The holder stays for the frame's life: QScrollArea deletes a widget it
    // gives up, and a page belongs to its node.
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(1, 1, 1, 1);
    setWidget(holder);
}

void PageArea::Show(QWidget* page)
{
    // A page of fixed placements wants the size it gave itself.
    if (!page->layout()) page->setMinimumSize(page->size());
    static_cast<QGridLayout*>(widget()->layout())->addWidget(page, 0, 0, Qt::AlignCenter);
    page->show();
    // The page was filled after it was laid out: its lists and texts may want
    // more room now, and the frame's size depends on that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QSize PageArea::MissingRoom() const
{
    return (widget()->sizeHint() - contentsRect().size()).expandedTo(QSize(0, 0));
}
