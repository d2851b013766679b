#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"

class VkCfgDataMgr;

// The frame of one device: OK first checks the ranges of the device's tree.
class ZEB_EXPORT VkCfgFrameDlg : public XCfgFrameDlg {
public:
    VkCfgFrameDlg(XCfgManager* manager, VkCfgDataMgr* root, QWidget* parent);

protected:
    void OnOK() override;

private:
    VkCfgDataMgr* m_rootData;
};
