#pragma once

#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/ModalDialog.h"

// Asks for the start and the end of a recording that runs for a period. The
// two are not compared: an end before the start is the command's to refuse.
class ZEB_EXPORT CStartEndTimeDlg : public CModalDialog {
public:
    static constexpr std::time_t kProposedLength = 7 * 86400;

    CStartEndTimeDlg() : CModalDialog("CStartEndTimeDlg") {}

    // The local times of both rows, seconds 0; false when a row names none.
    bool GetStartEndTime(std::time_t& start, std::time_t& end) const;

    DateRow m_Start;
    DateRow m_End;

protected:
    // The start shows the present local time, the end a week later.
    void OnInitDialog() override;
};
