#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <array>

// The page of the energy recording: which energies and their averaging time.
class KorWorkRecordingDlg : public KorPage {
public:
    KorWorkRecordingDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    uint32_t m_timebase = 0;
    std::array<int, 5> m_recorded{-1, -1, -1, -1, -1};
    int m_type = 0;
    int m_frequency = 1;
};
