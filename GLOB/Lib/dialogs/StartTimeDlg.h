#pragma once

#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/ModalDialog.h"
#include "PLATFORM/dialogs/MessageBox.h"

// Asks when a recording that begins at a given moment starts.
class ZEB_EXPORT CStartTimeDlg : public CModalDialog {
public:
    // The years the device's start record carries.
    static constexpr int kFirstYear = 1980, kLastYear = 2079;

    CStartTimeDlg() : CModalDialog("CStartTimeDlg") {}

    // The local time of the fields, seconds 0; false when they name none.
    bool GetStartTime(std::time_t& time) const { return m_Start.Get(time); }

    // Leaving a field with the row as shown; false when the field is refused.
    bool LeaveField(const DateRow& shown, DateRow::Field field) { return m_Check.Leave(shown, field, m_Start); }
    // OK with the row as shown: taken when it is valid, else the dialog stays.
    bool Ok(const DateRow& start);

    DateRow m_Start;

protected:
    // The fields show the present local time.
    void OnInitDialog() override;

    DateCheck m_Check{kFirstYear, kLastYear, MB_OK};
};
