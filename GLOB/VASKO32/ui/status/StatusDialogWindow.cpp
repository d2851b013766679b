/*
 * Shows a read-only, growing log with buttons to clear and to close it. AppendLine adds text,
 * trims the oldest lines once kMaxLines is exceeded and scrolls to the end, while Text returns the
 * lines still held.
 */
#include "VASKO32/ui/status/StatusDialogWindow.h"

#include "PLATFORM/ui/text/Cp1252.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr QSize kWindowSize(420, 260);
constexpr int kStatusDialogWindowMargin = 7;
constexpr QSize kButtonSize(80, 25);
// Dropping one line per append costs as much again as the append; beyond the
// cap the oldest lines go in batches instead.
constexpr int kDropBatch = 500;

QRect ButtonPlace(int left)
{
    return QRect(QPoint(left, kWindowSize.height() - kStatusDialogWindowMargin - kButtonSize.height()), kButtonSize);
}

}  // namespace

StatusDialogWindow::StatusDialogWindow(QWidget* parent) : CDialog(parent)
{
    setObjectName("20502");
    // Closing deletes the window, so it must be created with new, and pointers to it do not
    // outlive the OK button.
    setAttribute(Qt::WA_DeleteOnClose);
    // The literal is split because the b and e after \xFC are hex digits and would be read as part
    // of the escape.
    setWindowTitle(plat::Cp1252ToQString("Status der Daten\xFC" "bertragung anzeigen"));
    setFixedSize(kWindowSize);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QString::number(kTextId));
    m_edit->setReadOnly(true);
    m_edit->setUndoRedoEnabled(false);  // a log: no edit to undo, and no history that grows
    m_edit->setFocusPolicy(Qt::NoFocus);  // the box never takes the focus
    m_edit->setGeometry(kStatusDialogWindowMargin, kStatusDialogWindowMargin, kWindowSize.width() - 2 * kStatusDialogWindowMargin,
                        kWindowSize.height() - 3 * kStatusDialogWindowMargin - kButtonSize.height());

    QPushButton* clear = AddButton(kClearId, "L\xF6schen", ButtonPlace(kStatusDialogWindowMargin));
    QPushButton* ok = AddButton(kOkId, "OK", ButtonPlace(kWindowSize.width() - kStatusDialogWindowMargin - kButtonSize.width()));
    ok->setDefault(true);
    connect(clear, &QPushButton::clicked, m_edit, &QPlainTextEdit::clear);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

void StatusDialogWindow::AppendLine(const std::string& text)
{
    m_edit->appendPlainText(plat::Cp1252ToQString(text));  // a new line only after the first
    DropOldestLines();
    // Scrolling comes after the trimming, which changes the scroll bar's maximum.
    m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
}

void StatusDialogWindow::DropOldestLines()
{
    QTextDocument* document = m_edit->document();
    const int excess = document->blockCount() - kMaxLines;
    if (excess <= 0) return;
    QTextCursor cursor(document);
    // One line over the cap makes excess 1, so blocks 0 to 500 go and kMaxLines - 500 lines
    // remain; the next 500 single lines need no trimming. kMaxLines must exceed kDropBatch, or the
    // block looked up here would not exist.
    cursor.setPosition(document->findBlockByNumber(excess + kDropBatch).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

std::string StatusDialogWindow::Text() const
{
    const QString lines = m_edit->toPlainText();
    std::string text;
    text.reserve(static_cast<size_t>(lines.size()));
    for (char c : plat::QStringToCp1252(lines)) {
        // Line ends become CR LF: "a\nb" is returned as "a\r\nb", with nothing added after the
        // last line.
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}
