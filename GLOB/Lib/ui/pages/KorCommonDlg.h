#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <array>
#include <string>

// The page of the common settings: flicker and power methods, when recording
// runs, the memory mode and the two base times of min/max recording.
class KorCommonDlg : public KorPage {
public:
    KorCommonDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

    // Day 1 to the month's length (leap years as the calendar has them),
    // month 1-12, a year not below 0, hour 0-23, minute 0-59.
    static bool IsValidDate(int day, int month, int year, int hour, int minute);

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnInitDialog() override;

private:
    using DateTexts = std::array<std::string, 5>;  // day, month, year, hour, minute

    void EnableDates();
    void CheckDate(bool end, int field);

    DateTexts m_start;
    DateTexts m_stop;
    int m_flicker = 0;
    int m_power = 0;
    int m_recording = 0;
    int m_overwrite = 0;  // 0 "ja", 1 "nein"
    int m_frequency = 1;
    int m_nesting = 0;
    uint32_t m_baseTimeUI = 0;
    uint32_t m_baseTime = 0;
};
