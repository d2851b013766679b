/*
 * Lets the user choose a device address and send it. The address travels through DoDataExchange in
 * both directions: UpdateData(false) fills the edit from the dialog object when the window is
 * built, and UpdateData(true) brings the entry back into m_Address before SendAddress is called.
 */
#include "Lib/ui/dialogs/ProfiBusAdrView.h"

#include "Lib/ui/dialogs/DialogView.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace korqdev::ui;

namespace {

constexpr uint32_t kProfiBusAdrViewHelpId = 131200;
// Names the line edit inside the spin box. The constructor assigns this id and DoDataExchange
// looks the control up by it, so both must use the same one.
constexpr int kAddressEditId = 11043;

}  // namespace

ProfiBusAdrView::ProfiBusAdrView(CProfiBusAdrDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QString::fromUtf8("Geräteadresse einstellen"));
    auto* grid = new QGridLayout(this);
    // The spin box's own edit is the address edit.
    auto* spin = Named(new QSpinBox(this), 11010);
    // The same two limits are checked again in DoDataExchange; the arrows and the data exchange
    // must agree on them.
    spin->setRange(CProfiBusAdrDlg::kMinAddress, CProfiBusAdrDlg::kMaxAddress);
    spin->setAlignment(Qt::AlignRight);
    // QSpinBox creates its own line edit as a child, which gets a separate id here while the spin
    // box keeps 11010. This has to happen before the first UpdateData at the end of the
    // constructor.
    spin->findChild<QLineEdit*>()->setObjectName(QString::number(kAddressEditId));
    grid->addWidget(Label(this, "Ger\xE4te" "adresse (1..254)", 11042), 0, 0);
    grid->addWidget(spin, 0, 1);
    auto* note = Label(this, "Geben Sie hier die gew\xFCnschte Ger\xE4te" "addresse ein. Achten Sie darauf, da\xDF es "
                             "nicht zu Doppeladressierungen kommen kann.");
    // The narrower range 1..125 is advice in the text only; the check below uses the dialog
    // object's limits.
    auto* busNote = Label(this, "Bei Ger\xE4ten die am Profibus angeschlossen sind mu\xDF die Adresse im Bereich von "
                                "1..125 sein. Achten Sie darauf, da\xDF es nicht zu Doppeladressierungen kommen kann "
                                "und da\xDF die eingestellte Adresse mit den Einstellungen der "
                                "Projektierungssoftware \xFC" "bereinstimmt.");
    for (QLabel* label : {note, busNote})
        label->setWordWrap(true);
    grid->addWidget(note, 1, 0, 1, 3);
    grid->addWidget(busNote, 2, 0, 1, 3);
    QPushButton* send = Button(this, 11119, "Adresse senden");
    QPushButton* close = Button(this, 1, "Schlie\xDF" "en");
    grid->addWidget(send, 3, 0);
    grid->addWidget(close, 3, 1);
    grid->addWidget(HelpButton(this, kProfiBusAdrViewHelpId), 3, 2);
    // A refused entry sends nothing.
    connect(send, &QPushButton::clicked, this, [this] {
        // SendAddress takes no argument, so the exchange must have stored the entry in m_Address
        // beforehand.
        if (UpdateData(true))
            m_Dlg.SendAddress();
    });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    UpdateData(false);
}

void ProfiBusAdrView::DoDataExchange(CDataExchange* dx)
{
    // The exchange works on a signed copy, which is converted back after the check. The range
    // check directly follows the exchange of its control, as is the rule for DDV calls.
    auto address = int32_t(m_Dlg.m_Address);
    DDX_Text(dx, kAddressEditId, address);
    DDV_MinMaxInt(dx, address, CProfiBusAdrDlg::kMinAddress, CProfiBusAdrDlg::kMaxAddress);
    m_Dlg.m_Address = uint32_t(address);
}
