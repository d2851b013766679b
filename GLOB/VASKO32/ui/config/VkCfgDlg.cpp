/*
 * Ties a page to one data manager and lets it lock the frame around it.
 */
#include "VASKO32/ui/config/VkCfgDlg.h"

#include "VASKO32/config/XCfgManager.h"

#include <QWidget>

VkCfgDlg::VkCfgDlg(int templateId, int modal, VkCfgDataMgr* data, XCfgManager* manager)
    : XCfgDlg(templateId, modal), m_data(data), m_manager(manager)
{
}

int VkCfgDlg::EnableWindow(int enable)
{
    // A missing manager and a closed frame both end as null here.
    auto* frame = dynamic_cast<QWidget*>(m_manager ? m_manager->GetHDlg() : nullptr);
    if (!frame) return 0;
    const int wasDisabled = frame->isEnabled() ? 0 : 1;
    frame->setEnabled(enable != 0);
    return wasDisabled;
}

void VkCfgDlg::DoDataExchange(CDataExchange* dx)
{
    XCfgDlg::DoDataExchange(dx);
}

int VkCfgDlg::OnInitDialog()
{
    XCfgDlg::OnInitDialog();
    return 1;
}
