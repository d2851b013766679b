#pragma once

#include "Lib/dialogs/MeasureDlg.h"
#include "PLATFORM/Export.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QLabel;
class QLineEdit;
class QTimer;

// The window of the online measured values, refreshed by a timer.
class ZEB_EXPORT MeasureView : public CDialog {
public:
    static constexpr int kTemplate = 10134;

    explicit MeasureView(CMeasureDlg& dlg);

    void accept() override;
    // One timer tick: a poll, and the fields refilled when it gave values.
    void OnTimer();

private:
    void Refill();

    CMeasureDlg& m_Dlg;
    QLineEdit* m_UL[3];
    QLineEdit* m_IL[3];
    QLineEdit* m_Time;
    QLabel* m_Frequency;
    QTimer* m_Timer;
};
