#pragma once

#include "Lib/dialogs/KalibrateDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The window of the calibration: the two set points with their range notes,
// the network frequency and the calibrate button.
class KalibrateView : public CDialog {
public:
    static constexpr int kTemplate = 10131;

    explicit KalibrateView(CKalibrateDlg& dlg);

    void accept() override;

private:
    void Refill();

    CKalibrateDlg& m_Dlg;
    QLineEdit* m_Voltage;
    QLineEdit* m_Current;
    QLabel* m_Frequency;
    QPushButton* m_Calibrate;
};
