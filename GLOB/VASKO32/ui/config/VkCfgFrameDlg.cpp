#include "VASKO32/ui/config/VkCfgFrameDlg.h"

#include "VASKO32/config/VkCfgDataCheck.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/ui/config/XCfgDlg.h"

VkCfgFrameDlg::VkCfgFrameDlg(XCfgManager* manager, VkCfgDataMgr* root, QWidget* parent)
    : XCfgFrameDlg(manager, root, parent), m_rootData(root)
{
}

void VkCfgFrameDlg::OnOK()
{
    // Input that does not pass keeps the frame, as it does in the general frame.
    if (m_shownPage && !m_shownPage->StopModeless()) return;
    const std::unique_ptr<VkCfgDataCheck> check = m_rootData ? m_rootData->CheckParamsAndPropagate() : nullptr;
    if (!check) {
        m_shownPage = nullptr;
        XCfgFrameDlg::OnOK();
        return;
    }
    check->Show();
    if (m_shownPage && m_shownPage->StartModeless(this)) PlacePage(m_shownPage);
}
