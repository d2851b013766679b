/*
 * Draws a label's text shortened to the present width. The stored text is never changed: ShownText
 * works out the visible form at each paint, and the paint sets the tooltip from the difference.
 */
#include "KORPROJECT/app/ui/frame/ElidedPane.h"

#include <QPainter>

CElidedPane::CElidedPane(const QString& separator, QWidget* parent) : QLabel(parent), m_separator(separator)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

QSize CElidedPane::minimumSizeHint() const
{
    // Only the two frame edges count as minimum width, so a layout may squeeze the pane below its
    // text.
    return {2 * frameWidth(), QLabel::minimumSizeHint().height()};
}

QString CElidedPane::ShownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const QString whole = text();
    const int width = contentsRect().width();
    // An empty separator must be caught here, as indexOf would find it at position 0.
    const qsizetype split = m_separator.isEmpty() ? -1 : whole.indexOf(m_separator);
    if (split > 0 && metrics.horizontalAdvance(whole) > width) {
        const QString statement = whole.left(split + m_separator.size());
        const int statementWidth = metrics.horizontalAdvance(statement);
        // In a pane of 200 pixels, a statement of 120 leaves 80 for the elided rest; one of 200 or
        // more is cut together with the rest.
        if (statementWidth < width)
            return statement + metrics.elidedText(whole.mid(statement.size()), Qt::ElideMiddle, width - statementWidth);
    }
    return metrics.elidedText(whole, Qt::ElideMiddle, width);
}

void CElidedPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QString shown = ShownText();
    const QString tip = shown == text() ? QString() : text();
    // Set only on a change, since this runs in every paint and setToolTip sends an event.
    if (toolTip() != tip) setToolTip(tip);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
