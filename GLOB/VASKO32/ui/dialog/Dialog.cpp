/*
 * Runs a dialog's data exchange: UpdateData passes a CDataExchange to the DoDataExchange override
 * and turns a CUserException into false. Controls are looked up by their numeric id as object
 * name.
 */
#include "VASKO32/ui/dialog/Dialog.h"

#include "PLATFORM/ui/text/Cp1252.h"

#include <QPushButton>

CDataExchange::CDataExchange(CDialog* dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

QWidget* CDataExchange::PrepareCtrl(int controlId)
{
    m_lastControl = m_pDlgWnd->GetDlgItem(controlId);
    return m_lastControl;
}

void CDataExchange::Fail()
{
    if (m_lastControl) m_lastControl->setFocus(Qt::OtherFocusReason);
    throw CUserException();
}

CDialog::CDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        // Variables saved before the failing control keep their new values; nothing is rolled
        // back.
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

QWidget* CDialog::GetDlgItem(int controlId) const
{
    // The search also covers nested children, so an id must be unique within the whole dialog.
    return findChild<QWidget*>(QString::number(controlId));
}

void CDialog::DoDataExchange(CDataExchange*) {}

QPushButton* CDialog::AddButton(int controlId, const char* text, const QRect& place)
{
    auto* button = new QPushButton(plat::Cp1252ToQString(text), this);
    button->setObjectName(QString::number(controlId));
    button->setGeometry(place);
    return button;
}
