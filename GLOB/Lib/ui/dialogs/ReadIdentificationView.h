#pragma once

#include "Lib/dialogs/ReadIdentificationDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QLabel;

// The window of the identification: six fields and the button that fetches them.
class ReadIdentificationView : public CDialog {
public:
    static constexpr int kTemplate = 10130;

    explicit ReadIdentificationView(CReadIdentificationDlg& dlg);

private:
    void Refill();

    CReadIdentificationDlg& m_Dlg;
    QLabel* m_Fields[6];  // order, serial, address, firmware, calibration, frequency
};
