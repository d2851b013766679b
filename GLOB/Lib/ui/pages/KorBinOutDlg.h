#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <string>

// The page of one binary output: what it signals and the value of that mode.
class KorBinOutDlg : public KorPage {
public:
    KorBinOutDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    // Edit and unit as the mode wants them.
    void ShowMode(int mode);
    // The value edit's text against the selected mode; false when refused.
    bool CheckValue();

    int m_output = 0;
    int m_mode = 0;
    std::string m_cosphiText;
    std::string m_pulseText;
};
