/*
 * Gives a configuration page its two ways of running. Inside a frame, StartModeless builds and
 * fills the controls, StopModeless reads them back and deletes them, and DiscardModeless only
 * deletes them; the page object survives for the next start. With the modal flag, DoModal builds
 * the controls, runs the dialog and deletes them again.
 */
#include "VASKO32/ui/config/XCfgDlg.h"

#include "PLATFORM/ui/window/MainWindow.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"

XCfgDlg::XCfgDlg(int templateId, int modal)
    : CDialog(modal ? plat::GetMainWindow() : nullptr),
      m_templateId(templateId),
      m_modal(modal),
      m_helpId(static_cast<uint32_t>(templateId))
{
    setObjectName(QString::number(templateId));
}

int XCfgDlg::LoadTemplateAndSetStyle()
{
    return CreateControls() ? 1 : 0;
}

bool XCfgDlg::CreateControls()
{
    return true;
}

int XCfgDlg::OnInitDialog()
{
    UpdateData(false);
    return 1;
}

int XCfgDlg::StartModeless(XCfgFrameDlg* frame)
{
    if (m_started) return 1;
    setParent(frame, Qt::Widget);
    if (!LoadTemplateAndSetStyle()) {
        DestroyControls();
        return 0;
    }
    OnInitDialog();
    for (int id : {kOkId, kCancelId}) {
        if (QWidget* button = GetDlgItem(id)) button->hide();
    }
    m_started = 1;
    return 1;
}

int XCfgDlg::StopModeless()
{
    // A page that is not started has nothing to check and lets the caller go on.
    if (!m_started) return 1;
    if (!UpdateData(true)) return 0;
    DestroyControls();
    return 1;
}

void XCfgDlg::DiscardModeless()
{
    if (m_started) DestroyControls();
}

void XCfgDlg::DestroyControls()
{
    hide();
    // Direct children only: each takes its own children along, so a deeper list would hold deleted
    // pointers.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete control;
    // Off the frame, so the frame never deletes a page its node still owns.
    setParent(nullptr);
    m_started = 0;
}

int XCfgDlg::DoModal()
{
    // The -1 tells a page that never ran from one that was closed.
    if (!m_modal || !LoadTemplateAndSetStyle()) return -1;
    OnInitDialog();
    const int result = exec();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete control;
    return result;
}

void XCfgDlg::accept()
{
    if (m_modal && UpdateData(true)) CDialog::accept();
}

void XCfgDlg::reject()
{
    if (m_modal) CDialog::reject();
}
