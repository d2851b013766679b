#pragma once

#include "KORPROJECT/app/ui/view/TreeImages.h"
#include "KORPROJECT/project/TreeCtrl.h"
#include "PLATFORM/command/CmdTarget.h"

#include <QTreeWidget>

#include <string>

class CTreeItemDelegate;
class NvComponent;

// The tree of components: one item per component, the component in the
// item's data and the item in the component. It offers each command to the
// selected item's component first, renames in place (F2), opens the
// components' context menus and moves components by drag and drop.
class CXTreeCtrl : public QTreeWidget, public CTreeCtrl, public CCmdTarget {
public:
    enum : int { kTreeCtrlId = 1 };
    enum : uint32_t { kIdRename = 32778, kIdRenameNode = 32820, kIdRenameDevice = 32822 };
    // The item's data besides its text and icon.
    enum Role : int {
        kComponentRole = Qt::UserRole,
        kImageRole,          // image index
        kSelectedImageRole,  // selected image index
        kStateRole,          // state image index (state bits 12-15)
        kOverlayRole,        // overlay image (state bits 8-11)
        kExpandedOnceRole,   // the item has been expanded
    };
    // Modes of UpdateTree.
    enum : int { kRebuild = 1, kInsertUnderSelection = 2, kDeleteSelection = 4 };
    static constexpr const char* kDragFormat = "application/x-korqproject-tree-item";
    // Where the drag image sits from the cursor.
    static constexpr QPoint kDragHotSpot{-15, -15};

    explicit CXTreeCtrl(QWidget* parent = nullptr);
    ~CXTreeCtrl() override;

    void SetImageLists(TreeImages normal, TreeImages state);
    const TreeImages& NormalImages() const { return m_normalImages; }
    const TreeImages& StateImages() const { return m_stateImages; }
    // The route a chosen context-menu command takes (the main frame's);
    // unset, the control's own.
    void SetCommandRoute(CCmdTarget* route) { m_route = route; }

    bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info) override;
    // kRebuild with no component empties the tree.
    void UpdateTree(int mode, NvComponent* component);
    QTreeWidgetItem* InsertBranch(QTreeWidgetItem* parent, NvComponent* component);
    // The component of the selected item: its item goes, the parent lets it
    // go, and it is deleted; refused with a box while a device below it is in
    // use (DeviceUse.h).
    void DeleteComponent(NvComponent* component);
    QTreeWidgetItem* CopyItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, QTreeWidgetItem* after);
    QTreeWidgetItem* CopyBranch(QTreeWidgetItem* item, QTreeWidgetItem* newParent, QTreeWidgetItem* after);
    virtual void OnItemCopied(QTreeWidgetItem* item, QTreeWidgetItem* newItem);
    bool Expand(HTREEITEM item, unsigned code) override;

    static NvComponent* ComponentOf(const QTreeWidgetItem* item);
    static QTreeWidgetItem* ItemOf(const NvComponent* component);
    // The selected item, or null.
    QTreeWidgetItem* SelectedItem() const;
    // The item under the point (viewport coordinates) when the point is on
    // its state image, icon or label; else null.
    QTreeWidgetItem* HitItem(const QPoint& point) const;
    // The state image, icon and label of the item, in viewport coordinates.
    QRect LabelArea(QTreeWidgetItem* item) const;
    // Selects the item and runs its component's context menu at the point
    // (screen coordinates); the chosen command goes the command route.
    void OpenContextMenu(QTreeWidgetItem* item, const QPoint& screenPoint);
    // The item shown as the place of a drop while dragging.
    QTreeWidgetItem* DropTarget() const { return m_dropTarget; }
    // The end of a label edit: the component takes the text as its name and
    // the document is modified. True: the label takes it.
    bool OnEndLabelEdit(QTreeWidgetItem* item, const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetItem(QTreeWidgetItem* item, NvComponent* component);
    void StartLabelEdit();
    // Ends an open label edit without giving its text to the component.
    void DiscardLabelEdit();
    // The item of this control a drag carries; null for any other drag.
    QTreeWidgetItem* DraggedItem(const QMimeData* data) const;
    void SetDropTarget(QTreeWidgetItem* item);
    void MoveBranch(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

    CTreeItemDelegate* m_delegate;  // a child of the control
    TreeImages m_normalImages;
    TreeImages m_stateImages;
    CCmdTarget* m_route = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
};
