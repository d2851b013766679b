#pragma once

#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"
#include "PLATFORM/time/OleDateTime.h"

// The period of an export: start and end date-time. The caller compares them.
class DlgStartEnd : public CModalDialog {
public:
    enum : int { IDD = 170, kIdStart = 1017, kIdEnd = 1018 };

    explicit DlgStartEnd(QWidget* parent = nullptr);

    COleDateTime m_start;  // both: the time value 0, in local time
    COleDateTime m_end;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
