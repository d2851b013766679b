/*
 * Draws a tree row in layers and runs the label editor in it. The state image's width shifts the
 * icon, the text, the size hint and the editor alike, so they all take it from one calculation. An
 * edit starts by taking a hold on the program and, when committed, offers its text to the tree
 * control, which decides whether the label changes.
 */
#include "KORPROJECT/app/ui/view/TreeItemDelegate.h"

#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "KORPROJECT/app/ui/view/XTreeCtrl.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int kGap = 2;

// The program is busy for as long as the editor it belongs to lives.
class EditorHold : public QObject {
public:
    // As a child of the editor this object is deleted with it, so the hold ends however the edit
    // ends.
    explicit EditorHold(QObject* editor) : QObject(editor) {}

private:
    CModalHold m_hold;
};

}  // namespace

CTreeItemDelegate::CTreeItemDelegate(CXTreeCtrl& tree) : QStyledItemDelegate(&tree), m_tree(tree) {}

int CTreeItemDelegate::StateWidth(const QModelIndex& index) const
{
    const QPixmap state = m_tree.StateImages().Image(index.data(CXTreeCtrl::kStateRole).toInt());
    // A 16 pixel wide image takes 16 + 2 = 18 pixels; index 0 or an index outside the list takes
    // none.
    return index.data(CXTreeCtrl::kStateRole).toInt() > 0 && !state.isNull() ? state.width() + kGap : 0;
}

void CTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem rest = option;
    // Only the copied option changes: the drop highlight is paint, and the real selection stays
    // where it is.
    if (m_tree.DropTarget() && m_tree.indexFromItem(m_tree.DropTarget()) == index)
        rest.state |= QStyle::State_Selected;
    // Windows' state images count from 1: index 0 shows none.
    if (const int stateWidth = StateWidth(index)) {
        const QPixmap state = m_tree.StateImages().Image(index.data(CXTreeCtrl::kStateRole).toInt());
        painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - state.height()) / 2,
                            state);
        rest.rect.setLeft(option.rect.left() + stateWidth);
    }
    QStyledItemDelegate::paint(painter, rest, index);
    const int overlay = index.data(CXTreeCtrl::kOverlayRole).toInt();
    const auto image = m_tree.NormalImages().overlays.find(overlay);
    if (overlay > 0 && image != m_tree.NormalImages().overlays.end()) {
        const QPixmap picture = m_tree.NormalImages().Image(image->second);
        // Drawn after the base painting and from the shifted rectangle, so that it lies on top of
        // the icon.
        painter->drawPixmap(rest.rect.left(), rest.rect.top() + (rest.rect.height() - picture.height()) / 2,
                            picture);
    }
}

QSize CTreeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + StateWidth(index), size.height()};
}

QWidget* CTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setMaxLength(kMaxLabel);
        line->setObjectName(QStringLiteral("label"));
    }
    editor->installEventFilter(const_cast<CTreeItemDelegate*>(this));
    new EditorHold(editor);
    // The guarded pointer turns null by itself when the editor is deleted.
    m_editor = editor;
    return editor;
}

void CTreeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    QStyleOptionViewItem rest = option;
    rest.rect.setLeft(option.rect.left() + StateWidth(index));
    QStyledItemDelegate::updateEditorGeometry(editor, rest, index);
}

void CTreeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The component takes the name first; if the control answers false, the base call is skipped
    // and the item keeps its old text.
    if (line && m_tree.OnEndLabelEdit(m_tree.itemFromIndex(index), plat::QStringToCp1252(line->text())))
        QStyledItemDelegate::setModelData(editor, model, index);
}

bool CTreeItemDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool forEdit = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                             key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape ||
                             (key->modifiers() & Qt::ControlModifier);
        if (forEdit) {
            // Accepting makes Qt deliver the key as a normal key press instead of firing a
            // shortcut; returning false still lets the editor see this event.
            event->accept();
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
