/*
 * Shows the lines held by a CCommParDialog in a text edit and hands them back to it for saving on
 * OK. The dialog object keeps Cp1252 strings and the edit a QString, so each line is converted on
 * the way in and on the way out.
 */
#include "Lib/ui/dialogs/CommParView.h"

#include "Lib/ui/dialogs/DialogView.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QLabel>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

using namespace korqdev::ui;

CommParView::CommParView(CCommParDialog& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Dialog");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(this, ""), 0, 0, 1, 2);
    m_Text = Named(new QPlainTextEdit(this), 11026);
    m_Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(m_Text, 1, 0, 1, 2);
    QPushButton* ok = Button(this, 1, "OK");
    QPushButton* cancel = Button(this, 2, "Cancel");
    grid->addWidget(ok, 2, 0);
    grid->addWidget(cancel, 2, 1);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    QStringList lines;
    for (const std::string& line : m_Dlg.m_Lines)
        lines << plat::Cp1252ToQString(line);
    m_Text->setPlainText(lines.join('\n'));
    // With OK disabled, a read-only text can be looked at but not sent through accept() by the
    // button.
    ok->setEnabled(!m_Dlg.m_ReadOnly);
}

void CommParView::accept()
{
    std::vector<std::string> lines;
    // split keeps empty parts: a text ending in a line break yields a last empty line, and an
    // empty edit yields one empty line.
    for (const QString& line : m_Text->toPlainText().split('\n'))
        lines.push_back(plat::QStringToCp1252(line));
    // Nothing is written when the file cannot be made; the dialog ends all the same.
    m_Dlg.Save(lines);
    CDialog::accept();
}
