#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <array>

// The page of one continuous recording: averaging time, up to four rows of
// "Nein" / "Ja" / "Ja, mit MIN/MAX" and, for the harmonics, the orders.
class KorContinuousRecordingDlg : public KorPage {
public:
    KorContinuousRecordingDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

    // The rows (1 to 4) the type shows in the net mode; none for symmetry
    // outside the four-wire network, which shows the note instead.
    static std::array<bool, 4> RowsShown(int type, int netMode);

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    void ShowRows();
    void SetHarmonics(int (*selected)(int order));

    uint32_t m_timebase = 0;
    std::array<int, 4> m_mode{};
    std::array<int, 40> m_harmonics{};
    int m_type = 0;
    int m_frequency = 1;
    int m_netMode = 3;
};
