#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/ui/config/XCfgDlg.h"

class VkCfgDataMgr;
class XCfgManager;

// The page of one component's data manager; it edits the manager's storage.
class ZEB_EXPORT VkCfgDlg : public XCfgDlg {
public:
    // modal: the flag MakeDialog was given (0 for a page inside the frame).
    VkCfgDlg(int templateId, int modal, VkCfgDataMgr* data, XCfgManager* manager);

    VkCfgDataMgr* GetOwner() const { return m_data; }
    XCfgManager* GetManager() const { return m_manager; }
    // Enables or disables the frame that shows the page; returns whether the
    // frame was disabled before, 0 when no frame is open.
    int EnableWindow(int enable);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    VkCfgDataMgr* m_data;
    XCfgManager* m_manager;
};
