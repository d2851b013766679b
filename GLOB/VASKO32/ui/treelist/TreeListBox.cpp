#include "VASKO32/ui/treelist/TreeListBox.h"

#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/images/FrameworkImages.h"
#include "VASKO32/ui/treelist/TreeLBInfo.h"
#include "VASKO32/ui/treelist/TreeLineDelegate.h"

#include <QKeyEvent>

TreeListBox::TreeListBox(QWidget* parent) : QListWidget(parent)
{
    VkDIBitmap strip;
    if (strip.LoadPaletteBitmap(vasko32::kBmpTreeListSymbols)) m_defaultBitmap = strip.GetImage();
    setItemDelegate(new TreeLineDelegate(this));
    setUniformItemSizes(true);
}

TreeListBox::~TreeListBox()
{
    ResetContent();
}

TreeLBInfo* TreeListBox::GetInfo(int line) const
{
    const QListWidgetItem* lineItem = item(line);
    return lineItem ? static_cast<TreeLBInfo*>(lineItem->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TreeListBox::ResetContent()
{
    while (count() > 0) DeleteLine(0);
}

int TreeListBox::AddItem(std::unique_ptr<TreeLBInfo> item)
{
    const int line = count();
    InsertLine(line, std::move(item));
    return line;
}

void TreeListBox::InsertLine(int line, std::unique_ptr<TreeLBInfo> item)
{
    auto* lineItem = new QListWidgetItem;
    lineItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item.release())));
    insertItem(line, lineItem);
}

void TreeListBox::DeleteLine(int line)
{
    delete GetInfo(line);
    delete takeItem(line);
}

void TreeListBox::Expand(int line, std::vector<std::unique_ptr<TreeLBInfo>> children)
{
    TreeLBInfo* parent = GetInfo(line);
    if (!parent) return;
    int insertAt = line + 1;
    parent->m_endMarker = GetInfo(insertAt);  // null when the line is the last one
    parent->m_expanded = 1;
    for (auto& child : children) {
        child->m_parent = parent;
        child->m_level = parent->m_level + 1;
        InsertLine(insertAt++, std::move(child));
    }
}

void TreeListBox::Collapse(int line)
{
    TreeLBInfo* parent = GetInfo(line);
    if (!parent) return;
    // Every line up to the end marker belongs to the subtree, expanded
    // descendants' lines included, so one pass marks it all and one pass
    // removes it; the lines keep their numbers while marking.
    for (int next = line + 1; next < count() && GetInfo(next) != parent->m_endMarker; ++next) {
        TreeLBInfo* item = GetInfo(next);
        item->m_expanded = 0;
        item->m_removeMark = 1;
    }
    parent->m_expanded = 0;
    for (int last = count() - 1; last >= 0; --last) {
        if (GetInfo(last)->m_removeMark) DeleteLine(last);
    }
}

int TreeListBox::Find(const TreeLBInfo* item) const
{
    for (int line = 0; line < count(); ++line) {
        if (item->IsEqual(GetInfo(line))) return line;
    }
    return -1;
}

void TreeListBox::Redraw(bool on)
{
    setUpdatesEnabled(on);
    if (on) viewport()->repaint();
}

void TreeListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        emit doubleClicked(currentIndex());
        return;
    }
    QListWidget::keyPressEvent(event);
}
