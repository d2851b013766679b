#include "VASKO32/ui/status/StatusDialogWindow.h"

#include "PLATFORM/ui/text/Cp1252.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr QSize kWindowSize(420, 260);
constexpr int kMargin = 7;
constexpr QSize kButtonSize(80, 25);

QRect ButtonPlace(int left)
{
    return QRect(QPoint(left, kWindowSize.height() - kMargin - kButtonSize.height()), kButtonSize);
}

}  // namespace

StatusDialogWindow::StatusDialogWindow(QWidget* parent) : CDialog(parent)
{
    setObjectName("20502");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(plat::Cp1252ToQString("Status der Daten\xFC" "bertragung anzeigen"));
    setFixedSize(kWindowSize);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QString::number(kTextId));
    m_edit->setReadOnly(true);
    m_edit->setFocusPolicy(Qt::NoFocus);  // the box never takes the focus
    m_edit->setGeometry(kMargin, kMargin, kWindowSize.width() - 2 * kMargin,
                        kWindowSize.height() - 3 * kMargin - kButtonSize.height());

    QPushButton* clear = AddButton(kClearId, "L\xF6schen", ButtonPlace(kMargin));
    QPushButton* ok = AddButton(kOkId, "OK", ButtonPlace(kWindowSize.width() - kMargin - kButtonSize.width()));
    ok->setDefault(true);
    connect(clear, &QPushButton::clicked, this, [this] { SetText({}); });
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

void StatusDialogWindow::AppendLine(const std::string& text)
{
    std::string all = m_text;
    if (!all.empty()) all += "\r\n";
    all += text;
    SetText(std::move(all));
    m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
}

void StatusDialogWindow::SetText(std::string text)
{
    m_text = std::move(text);
    m_edit->setPlainText(plat::Cp1252ToQString(m_text));
}
