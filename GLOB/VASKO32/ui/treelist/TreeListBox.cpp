/*
 * Stores a tree as a flat list in which an item is followed directly by its descendants, with the
 * depth in m_level. Expand and Collapse both depend on that order. Each line owns its item, so
 * InsertLine hands an item over and DeleteLine frees it together with the line.
 */
#include "VASKO32/ui/treelist/TreeListBox.h"

#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/dialog/DDX.h"
#include "VASKO32/ui/images/FrameworkImages.h"
#include "VASKO32/ui/treelist/TreeLBInfo.h"
#include "VASKO32/ui/treelist/TreeLineDelegate.h"

#include <QKeyEvent>

namespace {

// A line that owns its item; the item data carries a plain pointer to it, as
// the list-box data exchange expects.
class TreeLine : public QListWidgetItem {
public:
    explicit TreeLine(std::unique_ptr<TreeLBInfo> info) : m_info(std::move(info))
    {
        // The parameter has been moved from by now, so the pointer must come from m_info.
        setData(Qt::UserRole, vasko32::ItemDataPtr(m_info.get()));
    }
    TreeLBInfo* Info() const { return m_info.get(); }

private:
    std::unique_ptr<TreeLBInfo> m_info;
};

}  // namespace

TreeListBox::TreeListBox(QWidget* parent) : QListWidget(parent)
{
    VkDIBitmap strip;
    // If loading fails the default strip stays a null image, and items without their own strip
    // show no symbol.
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
    // An invalid line gives a null item, and the cast passes null on.
    const auto* lineItem = dynamic_cast<const TreeLine*>(item(line));
    return lineItem ? lineItem->Info() : nullptr;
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
    insertItem(line, new TreeLine(std::move(item)));
}

void TreeListBox::DeleteLine(int line)
{
    // takeItem gives up ownership without deleting, so the delete here is what frees line and
    // item.
    delete takeItem(line);
}

void TreeListBox::Expand(int line, std::vector<std::unique_ptr<TreeLBInfo>> children)
{
    TreeLBInfo* parent = GetInfo(line);
    if (!parent) return;
    int insertAt = line + 1;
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
    // The subtree is the run of deeper lines right below the item, expanded
    // descendants' lines included; whatever follows it stays.
    int end = line + 1;
    while (end < count() && GetInfo(end)->m_level > parent->m_level) ++end;
    parent->m_expanded = 0;
    while (end > line + 1) DeleteLine(--end);
}

int TreeListBox::Find(const TreeLBInfo* item) const
{
    for (int line = 0; line < count(); ++line) {
        // The given item's class decides what equal means; it must not be null.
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
        // Returning here keeps the space key from QListWidget's own handling. Without a current
        // line the index sent is invalid.
        emit doubleClicked(currentIndex());
        return;
    }
    QListWidget::keyPressEvent(event);
}
