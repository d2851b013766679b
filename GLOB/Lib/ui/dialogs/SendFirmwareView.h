#pragma once

#include "Lib/dialogs/SendFirmwareDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QLineEdit;
class QPushButton;

// The window that picks a firmware file and sends it.
class SendFirmwareView : public CDialog {
public:
    static constexpr int kTemplate = 10132;

    explicit SendFirmwareView(CSendFirmwareDlg& dlg);

private:
    void Choose();
    void Refill();

    CSendFirmwareDlg& m_Dlg;
    QLineEdit* m_FileName;
    QPushButton* m_Send;
};
