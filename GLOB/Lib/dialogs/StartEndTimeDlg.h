#pragma once

#include "Lib/dialogs/StartTimeDlg.h"

// Asks for the start and the end of a recording that runs for a period. The
// two are not compared: an end before the start is the command's to refuse.
class ZEB_EXPORT CStartEndTimeDlg : public CModalDialog {
public:
    static constexpr std::time_t kProposedLength = 7 * 86400;

    CStartEndTimeDlg() : CModalDialog("CStartEndTimeDlg") {}

    // The local times of both rows, seconds 0; false when a row names none.
    bool GetStartEndTime(std::time_t& start, std::time_t& end) const;

    // Leaving a field of a row with that row as shown.
    bool LeaveStartField(const DateRow& shown, DateRow::Field field) { return m_Check.Leave(shown, field, m_Start); }
    bool LeaveEndField(const DateRow& shown, DateRow::Field field) { return m_Check.Leave(shown, field, m_End); }
    // OK with both rows as shown: taken when both are valid, else the dialog stays.
    bool Ok(const DateRow& start, const DateRow& end);

    DateRow m_Start;
    DateRow m_End;

protected:
    // The start shows the present local time, the end a week later.
    void OnInitDialog() override;

private:
    DateCheck m_Check{CStartTimeDlg::kFirstYear, CStartTimeDlg::kLastYear, MB_OK};
};
