/*
 * Keeps a tree of items in step with a tree of components, each side holding a plain pointer to
 * the other. Building, copying and deleting items must therefore update the component's pointer
 * too. Commands go to the selected item's component before the control's own map, and a context
 * menu selects its item first so that its command finds the right component. A drag carries only
 * addresses as text, which are looked up again in the tree at every step; the drop then moves the
 * component between containers and rebuilds its branch at the target.
 */
#include "KORPROJECT/app/ui/view/XTreeCtrl.h"

#include "KORPROJECT/app/document/TreeDropRule.h"
#include "KORPROJECT/app/ui/view/ContextMenu.h"
#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "KORPROJECT/app/ui/view/TreeItemDelegate.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/NvContainer.h"
#include "KORPROJECT/project/NvRoot.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "PLATFORM/command/Menu.h"
#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

#include <optional>

namespace {

constexpr uint32_t kDropCursor = 146;

// The program's drop cursor, or Qt's own when none is registered.
QPixmap DropCursor()
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(kDropCursor)) return {};
    QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                 QImage::Format_ARGB32);
    // The QImage only borrows the pixels of the local bitmap, so a deep copy is taken before the
    // bitmap goes.
    return QPixmap::fromImage(image.copy());
}

}  // namespace

CXTreeCtrl::CXTreeCtrl(QWidget* parent) : QTreeWidget(parent), m_delegate(new CTreeItemDelegate(*this))
{
    setObjectName(QString::number(kTreeCtrlId));
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // F2 and the rename commands start it
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Remembers that a branch was opened at least once; UpdateTree needs this to tell a branch
    // closed again from one never opened.
    connect(this, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* item) { item->setData(0, kExpandedOnceRole, true); });
    // All three commands start the same edit. They get here only when the selected component has
    // not handled the id itself.
    for (uint32_t id : {uint32_t(kIdRename), uint32_t(kIdRenameNode), uint32_t(kIdRenameDevice)})
        OnCommand(id, [this] { StartLabelEdit(); });
}

CXTreeCtrl::~CXTreeCtrl()
{
    // The components outlive their items only by a moment; they must not
    // keep pointing at them.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (NvComponent* component = ComponentOf(*it)) component->SetTreeItem(nullptr);
}

void CXTreeCtrl::SetImageLists(TreeImages normal, TreeImages state)
{
    // Icons are built from these pixmaps when an item is filled, so items that exist already keep
    // their old icon until the tree is rebuilt. State and overlay images are looked up at each
    // painting.
    m_normalImages = std::move(normal);
    m_stateImages = std::move(state);
    if (!m_normalImages.size.isEmpty()) setIconSize(m_normalImages.size);
}

NvComponent* CXTreeCtrl::ComponentOf(const QTreeWidgetItem* item)
{
    // An item without the role yields 0 and so a null component, the same answer as for a null
    // item.
    return item ? reinterpret_cast<NvComponent*>(item->data(0, kComponentRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CXTreeCtrl::ItemOf(const NvComponent* component)
{
    return component ? static_cast<QTreeWidgetItem*>(component->GetTreeItem()) : nullptr;
}

QTreeWidgetItem* CXTreeCtrl::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool CXTreeCtrl::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    if (code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI) {
        if (NvComponent* component = ComponentOf(SelectedItem())) {
            // A component's command may run a device dialog that pumps events.
            const bool runs = code == CN_COMMAND && !info;
            std::optional<CModalHold> hold;
            // Only a real execution holds the program. Update requests and calls with an info
            // structure merely ask, and take no hold.
            if (runs) hold.emplace();
            // The command may have deleted the component, so it is not touched after this call.
            if (component->OnCmdMsg(id, code, extra, info)) return true;
        }
    }
    return CCmdTarget::OnCmdMsg(id, code, extra, info);
}

void CXTreeCtrl::SetItem(QTreeWidgetItem* item, NvComponent* component)
{
    const int image = int(component->GetSelectedImageIndex());
    const int selectedImage = int(component->GetImageIndex());
    item->setText(0, plat::Cp1252ToQString(component->GetName()));
    item->setData(0, kComponentRole, QVariant::fromValue(reinterpret_cast<quintptr>(component)));
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    // Only the low four bits pick the state image: 0x13 gives 3, and 0x10 gives 0, which shows
    // none.
    item->setData(0, kStateRole, component->GetCommType() & 0xF);
    item->setData(0, kOverlayRole, 0);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    QIcon icon(m_normalImages.Image(image));
    icon.addPixmap(m_normalImages.Image(selectedImage), QIcon::Selected);
    item->setIcon(0, icon);
}

QTreeWidgetItem* CXTreeCtrl::InsertBranch(QTreeWidgetItem* parent, NvComponent* component)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    SetItem(item, component);
    component->SetTreeItem(item);
    // The component keeps the position of this walk itself, so nothing called in the loop may
    // start another walk over the same component's children. The recursion walks the child's own
    // list.
    for (NvComponent* child = component->GetFirstChild(); child; child = component->GetNextChild())
        InsertBranch(item, child);
    return item;
}

void CXTreeCtrl::UpdateTree(int mode, NvComponent* component)
{
    // Items that go take their edit along: a name typed for a component on
    // its way out is dropped, never written into it.
    if (mode == kRebuild || mode == kDeleteSelection) DiscardLabelEdit();
    switch (mode) {
    case kRebuild:
        clear();
        if (!component) return;
        InsertBranch(nullptr, component);
        if (NvRoot* root = component->GetRoot()) root->Expand(*this);
        break;
    case kInsertUnderSelection: {
        QTreeWidgetItem* selected = SelectedItem();
        if (!component || !selected) return;
        InsertBranch(selected, component);
        // Closed now but opened before means it was closed again, and this step leaves it so; a
        // branch never opened is expanded to show the new item.
        const bool collapsedByUser = selected->data(0, kExpandedOnceRole).toBool() && !selected->isExpanded();
        if (!collapsedByUser) selected->setExpanded(true);
        setCurrentItem(ItemOf(component));
        break;
    }
    case kDeleteSelection:
        // Takes the item and its child items, but no component. The component's pointer to the
        // item is stale from here on, and the caller has to clear it.
        delete SelectedItem();
        break;
    default:
        break;
    }
}

void CXTreeCtrl::DeleteComponent(NvComponent* component)
{
    // Asked as it acts: the menu or the question may have opened before the exchange started.
    if (!component || ComponentOf(SelectedItem()) != component || RefusedWhileInUse(*component)) return;
    auto* parent = dynamic_cast<NvContainer*>(component->GetParent());
    UpdateTree(kDeleteSelection, component);
    component->SetTreeItem(nullptr);
    // The container must let go of the component before it is deleted, or it would keep a dangling
    // pointer. A component whose parent is no container is simply deleted.
    if (parent) parent->RemoveChild(component);
    delete component;
}

QTreeWidgetItem* CXTreeCtrl::CopyItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, QTreeWidgetItem* after)
{
    auto* copy = new QTreeWidgetItem;
    // The expanded-once mark is not among the copied roles, so a copy counts as never opened.
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(kComponentRole), int(kImageRole),
                     int(kSelectedImageRole), int(kStateRole)})
        copy->setData(0, role, item->data(0, role));
    copy->setFlags(item->flags());
    if (newParent)
        newParent->insertChild(after ? newParent->indexOfChild(after) + 1 : newParent->childCount(), copy);
    else
        addTopLevelItem(copy);
    OnItemCopied(item, copy);
    return copy;
}

QTreeWidgetItem* CXTreeCtrl::CopyBranch(QTreeWidgetItem* item, QTreeWidgetItem* newParent, QTreeWidgetItem* after)
{
    // The place after a sibling matters only for the top of the branch; the children are appended
    // in order. The new parent must lie outside the copied branch: the child count is read anew on
    // each turn, so a copy landing inside would be copied again without end.
    QTreeWidgetItem* copy = CopyItem(item, newParent, after);
    for (int child = 0; child < item->childCount(); ++child) CopyBranch(item->child(child), copy, nullptr);
    return copy;
}

void CXTreeCtrl::OnItemCopied(QTreeWidgetItem*, QTreeWidgetItem* newItem)
{
    // From here on the component points to the copy, so the original item can be deleted without
    // leaving a stale pointer behind.
    if (NvComponent* component = ComponentOf(newItem)) component->SetTreeItem(newItem);
}

bool CXTreeCtrl::Expand(HTREEITEM handle, unsigned code)
{
    auto* item = static_cast<QTreeWidgetItem*>(handle);
    if (!item) return false;
    if (code == TVE_EXPAND)
        item->setExpanded(true);
    else if (code == TVE_COLLAPSE)
        item->setExpanded(false);
    else
        return false;
    return true;
}

void CXTreeCtrl::StartLabelEdit()
{
    // This starts the editor although the edit triggers are off; the item has to carry the
    // editable flag, which SetItem sets.
    if (QTreeWidgetItem* item = SelectedItem()) editItem(item, 0);
}

void CXTreeCtrl::DiscardLabelEdit()
{
    if (state() != EditingState) return;  // an editor that ended may wait for its deletion
    // Closing does not commit: the delegate writes a text only on a separate commit signal, so
    // setModelData is not reached.
    if (QWidget* editor = m_delegate->OpenEditor()) closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CXTreeCtrl::OnEndLabelEdit(QTreeWidgetItem* item, const std::string& text)
{
    NvComponent* component = ComponentOf(item);
    if (!component) return false;
    component->SetName(text);
    // Without a root or a document the name still changes, but nothing is marked as modified.
    if (NvRoot* root = component->GetRoot())
        if (ProjectDocument* document = root->GetDocument()) document->SetModifiedFlag(true);
    return true;
}

QRect CXTreeCtrl::LabelArea(QTreeWidgetItem* item) const
{
    if (!item) return {};
    const QModelIndex index = indexFromItem(item);
    const QRect row = visualRect(index);
    constexpr int kPadding = 8;  // the style's margins around icon and text
    // For example, state image 18, icon 16, padding 8 and text 60 give 102 pixels, cut to the
    // width of the row if that is smaller.
    const int width = m_delegate->StateWidth(index) + iconSize().width() + kPadding +
                      fontMetrics().horizontalAdvance(item->text(0));
    return {row.left(), row.top(), std::min(width, row.width()), row.height()};
}

QTreeWidgetItem* CXTreeCtrl::HitItem(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    // itemAt also answers for the empty part of a row right of the label, so the label area is
    // tested as well.
    return item && LabelArea(item).contains(point) ? item : nullptr;
}

void CXTreeCtrl::OpenContextMenu(QTreeWidgetItem* item, const QPoint& screenPoint)
{
    NvComponent* component = ComponentOf(item);
    if (!component) return;
    // Selecting comes first because OnCmdMsg finds its component through the selection.
    setCurrentItem(item);
    CMenu* menu = component->GetContextMenu();
    // The entries shown are those of the first submenu; the menu around it serves only as a
    // container.
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup) return;
    CCmdTarget& route = m_route ? *m_route : static_cast<CCmdTarget&>(*this);
    uint32_t chosen = 0;
    {
        // exec runs its own event loop, so the hold keeps the tree unchanged while the menu is
        // open. It ends with this block; OnCmdMsg takes one of its own for the command.
        CModalHold hold;
        const std::unique_ptr<QMenu> shown = MakeQMenu(*popup, route, window());
        chosen = CommandOf(shown->exec(screenPoint));
    }
    // The menu is gone before the command runs: a command may delete the component.
    if (chosen) route.OnCmdMsg(chosen, CN_COMMAND, nullptr, nullptr);
}

void CXTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
    // While an edit is open F2 falls through to the base class instead of starting a second edit.
    if (event->key() == Qt::Key_F2 && state() != QAbstractItemView::EditingState) {
        StartLabelEdit();
        return;
    }
    if (menuKey) {
        if (QTreeWidgetItem* item = SelectedItem())
            OpenContextMenu(item, viewport()->mapToGlobal(LabelArea(item).topRight()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CXTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = nullptr;
    QPoint point = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A right click beside a label finds no item and opens no menu, whatever is selected. A
        // request from the keyboard uses the selected item instead.
        item = HitItem(event->pos());
    } else if ((item = SelectedItem())) {
        point = viewport()->mapToGlobal(LabelArea(item).topRight());
    }
    if (item) OpenContextMenu(item, point);
}

QStringList CXTreeCtrl::mimeTypes() const
{
    return {QString::fromLatin1(kDragFormat)};
}

// A drag names this control and its item; only this control takes it.
QMimeData* CXTreeCtrl::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.size() != 1) return nullptr;
    auto* data = new QMimeData;
    // Both addresses are written as decimal text with a space between, such as "4096 8192" for
    // control 4096 and item 8192.
    data->setData(QString::fromLatin1(kDragFormat),
                  QByteArray::number(reinterpret_cast<quintptr>(this)) + ' ' +
                      QByteArray::number(reinterpret_cast<quintptr>(items.first())));
    return data;
}

QTreeWidgetItem* CXTreeCtrl::DraggedItem(const QMimeData* data) const
{
    if (!data) return nullptr;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kDragFormat)).split(' ');
    // A drag without this format gives empty data, which splits into one part and is turned away
    // here. Another tree control fails on the first number.
    if (parts.size() != 2 || parts[0].toULongLong() != reinterpret_cast<quintptr>(this)) return nullptr;
    const quintptr wanted = parts[1].toULongLong();
    // The item may be gone since the drag began: look it up, never dereference.
    for (QTreeWidgetItemIterator it(const_cast<CXTreeCtrl*>(this)); *it; ++it)
        if (reinterpret_cast<quintptr>(*it) == wanted) return *it;
    return nullptr;
}

void CXTreeCtrl::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    NvComponent* component = ComponentOf(item);
    if (!component || !component->CanDrag()) return;
    // Taken from the screen before the drag starts; an item with no visible area gives a null
    // image and no drag.
    const QPixmap image = viewport()->grab(LabelArea(item));
    if (image.isNull()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({item}));
    drag->setPixmap(image);
    // The negative hot spot puts the image 15 pixels right of and below the cursor, so the target
    // stays visible.
    drag->setHotSpot(kDragHotSpot);
    if (const QPixmap cursor = DropCursor(); !cursor.isNull()) drag->setDragCursor(cursor, Qt::MoveAction);
    CModalHold hold;
    // The result is not needed: dropEvent has already moved the branch, and no rows are removed
    // here afterwards.
    drag->exec(Qt::MoveAction);
    // A drag can also end without a drop on this control, so the highlight is cleared here too.
    SetDropTarget(nullptr);
}

void CXTreeCtrl::SetDropTarget(QTreeWidgetItem* item)
{
    if (item == m_dropTarget) return;
    m_dropTarget = item;
    // The delegate reads the drop target while painting, so a repaint is all it takes to move the
    // highlight.
    viewport()->update();
}

void CXTreeCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering only checks where the drag comes from; whether the place fits is decided at each
    // move.
    if (DraggedItem(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CXTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* dragged = DraggedItem(event->mimeData());
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The highlight follows the item under the cursor even where a drop is refused; only the
    // cursor shows the refusal.
    SetDropTarget(dragged ? target : nullptr);
    if (dragged && CanDropOn(ComponentOf(dragged), ComponentOf(target))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CXTreeCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropTarget(nullptr);
    event->accept();
}

void CXTreeCtrl::dropEvent(QDropEvent* event)
{
    SetDropTarget(nullptr);
    QTreeWidgetItem* dragged = DraggedItem(event->mimeData());
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The rule is asked again, since the earlier answer belonged to the last move event and the
    // items are looked up afresh.
    if (!dragged || !CanDropOn(ComponentOf(dragged), ComponentOf(target))) {
        event->ignore();
        return;
    }
    // The base class is not called, as it would move rows itself without telling the components.
    MoveBranch(dragged, target);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CXTreeCtrl::MoveBranch(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    NvComponent* component = ComponentOf(dragged);
    auto* oldParent = dynamic_cast<NvContainer*>(component->GetParent());
    auto* newParent = dynamic_cast<NvContainer*>(ComponentOf(target));
    // Both containers are checked before anything changes, so a refused move leaves components and
    // items as they were.
    if (!oldParent || !newParent) return;
    target->setExpanded(true);
    // RemoveChild only detaches: the same component is handed to the new container on the next
    // line.
    oldParent->RemoveChild(component);
    newParent->AddChild(component);
    QTreeWidgetItem* moved = CopyBranch(dragged, target, nullptr);
    // The old branch goes only after it has been copied, since the copy reads its data and
    // children. The components already point to the new items.
    delete dragged;
    setCurrentItem(moved);
}
