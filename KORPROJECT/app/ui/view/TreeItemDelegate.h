#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class CXTreeCtrl;

// Paints a tree item as the tree control shows it: the state image before
// the icon, an overlay image on the icon and the drop highlight; edits a
// label in a line of at most 127 characters, holding the program busy while
// the line lives: a change from outside must not replace the tree under it.
class CTreeItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int kMaxLabel = 127;

    explicit CTreeItemDelegate(CXTreeCtrl& tree);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // While a label is edited, Return, Delete, Escape and keys with Control
    // go to the edit, not to the program's shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The width the state image takes before the icon (0 without one).
    int StateWidth(const QModelIndex& index) const;
    // The label edit's line while one is open, else null.
    QWidget* OpenEditor() const { return m_editor; }

private:
    CXTreeCtrl& m_tree;
    mutable QPointer<QWidget> m_editor;
};
