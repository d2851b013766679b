/*
 * Shows six identification texts held by the dialog object and fetches them anew on request. The
 * receive button calls Receive and then Refill, which copies the members into the labels whatever
 * the outcome was. The row table, m_Fields and the list in Refill are tied together by index
 * alone.
 */
#include "Lib/ui/dialogs/ReadIdentificationView.h"

#include "Lib/ui/dialogs/DialogView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace korqdev::ui;

namespace {

constexpr uint32_t kReadIdentificationViewHelpId = 131202;

// The ids are kept with the labels because they do not rise with the rows: the address in row 2
// has 11127, the firmware in row 3 has 11125.
struct IdentificationRow {
    const char* label;
    int id;
};
constexpr IdentificationRow kReadIdentificationViewRows[] = {{"Bestellnummer:", 11123},       {"Fertigungsnummer:", 11124},
                         {"Ger\xE4te" "adresse:", 11127}, {"Firmware Version:", 11125},
                         {"letzte Kalibrierung:", 11126}, {"Netzfrequenz:", 11128}};

}  // namespace

ReadIdentificationView::ReadIdentificationView(CReadIdentificationDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Identifikation empfangen");
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(Label(this, kReadIdentificationViewRows[i].label), i, 0);
        m_Fields[i] = Label(this, "", kReadIdentificationViewRows[i].id);
        // A label's text cannot be selected by default; this lets the user mark and copy a number.
        m_Fields[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(m_Fields[i], i, 1, 1, 2);
    }
    QPushButton* receive = Button(this, 11119, "Identifikation empfangen");
    QPushButton* close = Button(this, 1, "Schlie\xDF" "en");
    grid->addWidget(receive, 6, 0);
    grid->addWidget(close, 6, 1);
    grid->addWidget(HelpButton(this, kReadIdentificationViewHelpId), 6, 2);
    connect(receive, &QPushButton::clicked, this, [this] {
        m_Dlg.Receive();
        Refill();
    });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    // Shows what the dialog object already holds before anything is received.
    Refill();
}

void ReadIdentificationView::Refill()
{
    // Must keep the order of the row table: index 2 is the address here and "Geräteadresse" there.
    const std::string* texts[] = {&m_Dlg.m_OrderNumber, &m_Dlg.m_SerialNumber, &m_Dlg.m_Address,
                                  &m_Dlg.m_Firmware,    &m_Dlg.m_Calibration,  &m_Dlg.m_Frequency};
    for (int i = 0; i < 6; ++i)
        SetText(m_Fields[i], *texts[i]);
}
