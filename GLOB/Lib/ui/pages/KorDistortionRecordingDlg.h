#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <array>

namespace korqdev {
class ThresholdsProcedure;
}

// The page of one recording on disturbance: averaging time, the monitored
// positions with their thresholds (entered in the thresholds editor when a
// position is switched on) and, for the harmonics, the orders with theirs.
class KorDistortionRecordingDlg : public KorPage {
public:
    KorDistortionRecordingDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

    // The rows (L1, L2, L3, sum) the type shows in the net mode; none for
    // symmetry outside the four-wire network, which shows the note instead.
    static std::array<bool, 4> RowsShown(int type, int netMode);

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    void ShowRows();
    void EnableHarmonics();
    void OnRow(int position);
    void OnHarmonic(int index);
    void EditRowThresholds(int position);
    bool IsHarmonicType() const { return m_type == 24 || m_type == 25; }

    int m_type = 0;
    int m_netMode = 3;
    int m_frequency = 1;
    int32_t m_timebase = 0;
    std::array<int, 4> m_recording{};
    std::array<std::array<double, 5>, 4> m_trigger{};
    std::array<std::array<double, 5>, 4> m_unitFactor{};
    std::array<int, 40> m_harmonicSelection{};
    std::array<std::array<double, 2>, 40> m_harmonicValue{};
    std::array<std::array<double, 2>, 40> m_harmonicUnitFactor{};
    double m_rangeMin = 0;
    double m_rangeMax = 0;
};
