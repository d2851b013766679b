#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kIdHelp = 57670;
constexpr uint32_t kHelpResourceBase = 0x20000;  // a dialog's topic: this + its resource id

}  // namespace

CModalDialog::CModalDialog(QWidget* parent) : CDialog(parent)
{
    setModal(true);
}

int CModalDialog::DoModal()
{
    if (!OnInitDialog()) return IDCANCEL;
    return exec();
}

bool CModalDialog::OnInitDialog()
{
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

QLabel* CModalDialog::AddStatic(int controlId, const char* text, const QRect& place)
{
    auto* label = new QLabel(plat::Cp1252ToQString(text), this);
    if (controlId != kNoControlId) label->setObjectName(QString::number(controlId));
    label->setGeometry(place);
    return label;
}

QLineEdit* CModalDialog::AddEdit(int controlId, const QRect& place)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(controlId));
    edit->setGeometry(place);
    return edit;
}

void CModalDialog::AddOkCancel(const QRect& okPlace, const QRect& cancelPlace)
{
    QPushButton* ok = AddButton(IDOK, "OK", okPlace);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(AddButton(IDCANCEL, "Abbrechen", cancelPlace), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CModalDialog::AddHelpButton(int dialogId, const QRect& place)
{
    connect(AddButton(kIdHelp, "Hilfe", place), &QPushButton::clicked, this,
            [dialogId] { plat::ShowHelp(plat::GetAppHelpFile(), kHelpResourceBase + uint32_t(dialogId)); });
}
