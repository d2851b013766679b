/*
 * Paints one line of the tree list box from the item found by its row. The item's state selects a
 * column of the symbol strip, MaskedSymbol cuts that symbol out, and the level moves symbol and
 * text to the right. Background, symbol, text and focus frame are drawn in this order, each over
 * the one before.
 */
#include "VASKO32/ui/treelist/TreeLineDelegate.h"

#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/treelist/TreeLBInfo.h"
#include "VASKO32/ui/treelist/TreeListBox.h"

#include <QPainter>

namespace {

constexpr int kSymbolSize = 16;
constexpr int kIndentPerLevel = 5;
constexpr int kTextInset = 6;
constexpr int kTextShift = 12;

// Column 0 is for a collapsed item, 16 for an expanded one and 32 for one without children,
// whatever its m_expanded says.
int SymbolColumn(const TreeLBInfo& item)
{
    if (!item.HasChildren()) return 2 * kSymbolSize;
    return item.m_expanded ? kSymbolSize : 0;
}

}  // namespace

QImage MaskedSymbol(const QImage& strip, int column)
{
    QImage symbol(kSymbolSize, kSymbolSize, QImage::Format_ARGB32);
    symbol.fill(Qt::transparent);
    // Keeps the pixel reads inside the strip: column 32 needs 48 × 32. A null image ends here too
    // and gives an invisible symbol.
    if (strip.width() < column + kSymbolSize || strip.height() < 2 * kSymbolSize) return symbol;
    for (int y = 0; y < kSymbolSize; ++y) {
        for (int x = 0; x < kSymbolSize; ++x) {
            const bool maskWhite = qGray(strip.pixel(column + x, kSymbolSize + y)) >= 128;
            if (!maskWhite) symbol.setPixel(x, y, strip.pixel(column + x, y) | 0xFF000000u);
        }
    }
    return symbol;
}

TreeLineDelegate::TreeLineDelegate(TreeListBox* box) : QStyledItemDelegate(box), m_box(box) {}

QSize TreeLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), TreeListBox::kLineHeight};
}

void TreeLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TreeLBInfo* item = m_box->GetInfo(index.row());
    if (!item) return;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());

    QRect area = option.rect;
    const int level = item->m_level;
    // Integer division: level 1 moves the left edge by 2 + 5 = 7 px, level 2 by 5 + 10 = 15.
    area.adjust(level * kIndentPerLevel / 2, 0, -(level * kIndentPerLevel / 2), 0);
    area.translate(level * kIndentPerLevel, 0);

    const QImage* own = item->GetBitmap();
    const QImage& strip = own ? *own : m_box->DefaultBitmap();
    const int symbolTop = area.top() + (TreeListBox::kLineHeight - kSymbolSize) / 2;
    painter->drawImage(area.left(), symbolTop, MaskedSymbol(strip, SymbolColumn(*item)));

    // The text starts 6 + 12 = 18 px from the left edge, 2 px after the symbol.
    QRect textArea = area.adjusted(kTextInset, 0, -kTextInset, 0).translated(kTextShift, 0);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      plat::Cp1252ToQString(item->GetText()));

    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        // The frame surrounds the whole line, not the indented area; drawRect's outline reaches
        // one pixel further than the rectangle's size, hence the -1.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
