#pragma once

#include <QStyledItemDelegate>

class TreeListBox;

// Paints one line of a TreeListBox: background, indentation by level, the
// item's symbol, its text and the focus frame; every line is 20 px high.
class TreeLineDelegate : public QStyledItemDelegate {
public:
    explicit TreeLineDelegate(TreeListBox* box);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TreeListBox* m_box;
};

// The symbol of a strip's column (0, 16 or 32) as a 16 × 16 picture whose
// alpha comes from the mask below it: transparent where the mask is white.
QImage MaskedSymbol(const QImage& strip, int column);
