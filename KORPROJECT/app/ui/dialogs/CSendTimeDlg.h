#pragma once

#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"

#include <string>

class QLineEdit;
class QTimer;

// The date and time the master sends to the clocks of all devices: the PC
// time (result 1119) or a typed time (result 1120, seconds 0). It sends
// nothing itself; "Schließen" (IDOK) and Esc mean: send nothing.
class CSendTimeDlg : public CModalDialog {
public:
    enum : int {
        IDD = 129,
        kIdDay = 1005,
        kIdYear = 1006,
        kIdMonth = 1038,
        kIdHour = 1040,
        kIdMinute = 1041,
        kIdSendPcTime = 1119,
        kIdSendManualTime = 1120,
        kIdClock = 1122,
        kClockTimer = 32901,
    };
    static constexpr int kClockPeriodMs = 500;

    explicit CSendTimeDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // Whether the five edits form a time the device clocks take; a refusal is
    // announced once, also when its message makes another edit lose the focus.
    bool IsDateValid();

    int m_bSend = 0;
    std::string m_strDay;
    std::string m_strHour;
    std::string m_strMinute;
    std::string m_strMonth;
    std::string m_strYear;
    int m_checkDepth = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    struct Field {
        int id;
        std::string CSendTimeDlg::*text;
    };
    static const Field kFields[5];

    void OnClock();
    void OnKillFocus(const Field& field);
    void OnSendPcTime();
    void OnSendManualTime();
    QLineEdit* Edit(int id) const;

    QTimer* m_clock;
    bool m_ended = false;  // the focus leaves the edits as the window goes: no more checks
};
