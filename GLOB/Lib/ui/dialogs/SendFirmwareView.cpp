/*
 * Lets the user name a firmware file, typed or picked, and start sending it. Both ways pass the
 * name to SetFileName and then set the send button from m_CanSend. Send is called without a name,
 * so the dialog object must have received it before the click.
 */
#include "Lib/ui/dialogs/SendFirmwareView.h"

#include "Lib/dialogs/DialogStrings.h"
#include "Lib/entry/Resources.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "Lib/ui/pages/KorPage.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QLabel>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

using namespace korqdev::ui;

namespace {

constexpr uint32_t kSendFirmwareViewHelpId = 131204;

// "Name (*.x)|*.x|...||" as a file dialog's filters: Qt reads the pattern
// from the name's parentheses.
QString FileFilters(const std::string& table)
{
    // For example, "Firmware (*.bin)|*.bin|Alle (*.*)|*.*||" splits into four parts, as the empty
    // ones at the end are skipped. Parts 0 and 2 give "Firmware (*.bin);;Alle (*.*)".
    const QStringList parts = plat::Cp1252ToQString(table).split('|', Qt::SkipEmptyParts);
    QStringList names;
    // Steps over name and pattern in pairs; a last name without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names.join(";;");
}

}  // namespace

SendFirmwareView::SendFirmwareView(CSendFirmwareDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Firmware senden");
    auto* grid = new QGridLayout(this);
    m_FileName = Edit(this, 11044);
    grid->addWidget(Label(this, "Dateiname", 11041), 0, 0);
    grid->addWidget(m_FileName, 0, 1, 1, 2);
    QPushButton* choose = Button(this, 11119, "ausw\xE4hlen...");
    m_Send = Button(this, 11120, "Firmware senden");
    QPushButton* close = Button(this, 2, "Schlie\xDF" "en");
    grid->addWidget(choose, 0, 3);
    grid->addWidget(m_Send, 1, 0);
    grid->addWidget(close, 1, 1);
    grid->addWidget(HelpButton(this, kSendFirmwareViewHelpId), 1, 2);
    connect(choose, &QPushButton::clicked, this, [this] { Choose(); });
    connect(m_Send, &QPushButton::clicked, this, [this] { m_Dlg.Send(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // Typed text reaches the dialog object only when the edit loses the focus. The edit keeps its
    // text, and just the button is brought up to date.
    OnFocusOut(m_FileName, [this] {
        m_Dlg.SetFileName(TextOf(m_FileName));
        m_Send->setEnabled(m_Dlg.m_CanSend);
    });
    Refill();
}

void SendFirmwareView::Choose()
{
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      FileFilters(korqdev::LoadResString(korqdev::kStrFirmwareFilter)));
    // An empty name means the file dialog was cancelled; the earlier name and the button's state
    // stay.
    if (name.isEmpty())
        return;
    // The dialog object keeps its name in Windows-1252, so the picked name is converted before it
    // is stored and shown again.
    m_Dlg.SetFileName(plat::QStringToCp1252(name));
    Refill();
}

void SendFirmwareView::Refill()
{
    SetText(m_FileName, m_Dlg.m_FileName);
    m_Send->setEnabled(m_Dlg.m_CanSend);
}
