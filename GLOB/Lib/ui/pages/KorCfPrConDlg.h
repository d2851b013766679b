#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <string>

// The page of the network parameters: frequency, net mode, nominal voltage
// and the transformers (voltages shown in kV).
class KorCfPrConDlg : public KorPage {
public:
    KorCfPrConDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    struct EditCheck;
    void Check(const EditCheck& check);
    void EnableTransformerEdits();

    std::string m_nominalText;
    std::string m_currentPrimaryText;
    std::string m_voltagePrimaryText;  // kV
    std::string m_currentSecondaryText;
    std::string m_voltageSecondaryText;  // kV
    int m_frequency = 0;                 // 0 50 Hz, 1 60 Hz
    int m_currentTransformer = 0;
    int m_voltageTransformer = 0;
    int m_netMode = 0;
};
