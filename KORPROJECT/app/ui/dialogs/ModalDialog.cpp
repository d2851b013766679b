/*
 * Runs a modal dialog as a round trip between member fields and Qt controls. DoModal has
 * OnInitDialog fill the controls and then blocks in exec; OnOK reads them back, and EndDialog
 * passes the result code to exec's caller. The Add helpers build controls whose object name is
 * their decimal id, and leave their placing to a layout.
 */
#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/TitleRoom.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

namespace {

constexpr int kIdHelp = 57670;
// Dialog resource 170, for example, has the topic 0x20000 + 170 = 0x200AA.
constexpr uint32_t kHelpResourceBase = 0x20000;  // a dialog's topic: this + its resource id

}  // namespace

CModalDialog::CModalDialog(QWidget* parent) : CDialog(parent)
{
    setModal(true);
}

int CModalDialog::DoModal()
{
    // A failed load ends as a cancel before anything is shown, so a caller that tests for IDOK
    // leaves its data alone.
    if (!OnInitDialog()) return IDCANCEL;
    return exec();
}

bool CModalDialog::OnInitDialog()
{
    // False copies the fields into the controls; OnOK passes true for the way back.
    return UpdateData(false);
}

void CModalDialog::OnOK()
{
    if (UpdateData(true)) EndDialog(IDOK);
}

void CModalDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CModalDialog::showEvent(QShowEvent* event)
{
    plat::KeepTitleWhole(this);
    CDialog::showEvent(event);
}

QLabel* CModalDialog::AddStatic(int controlId, const char* text)
{
    auto* label = new QLabel(plat::Cp1252ToQString(text), this);
    // Labels made with kNoControlId stay unnamed, so "-1" never becomes a name shared by several
    // of them.
    if (controlId != kNoControlId) label->setObjectName(QString::number(controlId));
    return label;
}

QLineEdit* CModalDialog::AddEdit(int controlId)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(controlId));
    return edit;
}

// The layout that takes the button gives it its place.
QPushButton* CModalDialog::AddPushButton(int controlId, const char* text)
{
    return AddButton(controlId, text, QRect());
}

void CModalDialog::AddOkCancel(QBoxLayout* buttons)
{
    QPushButton* ok = AddPushButton(IDOK, "OK");
    ok->setDefault(true);
    // The lambda makes a virtual call, so a derived dialog's own OnOK runs on the click.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QPushButton* cancel = AddPushButton(IDCANCEL, "Abbrechen");
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
}

void CModalDialog::AddHelpButton(int dialogId, QBoxLayout* buttons)
{
    QPushButton* help = AddPushButton(kIdHelp, "Hilfe");
    connect(help, &QPushButton::clicked, this,
            [dialogId] { plat::ShowHelp(plat::GetAppHelpFile(), kHelpResourceBase + uint32_t(dialogId)); });
    buttons->addWidget(help);
}
