#pragma once

#include "Lib/components/KorDevConnection.h"
#include "Lib/ui/pages/KorPage.h"

#include <string>

// The page of the recorder's own interface, shown as a dialog of its own.
class KorDevConnectionDlg : public KorPage, public KorDevConnectionEdit {
public:
    KorDevConnectionDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

    void CopyInto(KorCfgDevConnectionDataStorage& storage) const override;

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    void EnableModemString();

    std::string m_password;
    std::string m_modemInit;
    int m_connection = 0;  // 0 modem, 1 direct cable
    uint32_t m_baudrate = 0;
};
