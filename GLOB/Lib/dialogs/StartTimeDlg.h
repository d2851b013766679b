#pragma once

#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/ModalDialog.h"

// Asks when a recording that begins at a given moment starts.
class ZEB_EXPORT CStartTimeDlg : public CModalDialog {
public:
    CStartTimeDlg() : CModalDialog("CStartTimeDlg") {}

    // The local time of the fields, seconds 0; false when they name none.
    bool GetStartTime(std::time_t& time) const { return m_Start.Get(time); }

    DateRow m_Start;

protected:
    // The fields show the present local time.
    void OnInitDialog() override;
};
