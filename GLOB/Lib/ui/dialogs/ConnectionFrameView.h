#pragma once

#include "Lib/conncfg/ConnectionFrameDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QComboBox;

// The window in which the user chooses a device's connection: the types, the
// selected type's page over the frame, and the device address.
class ConnectionFrameView : public CDialog {
public:
    explicit ConnectionFrameView(CConnectionFrameDlg& dlg);

    void accept() override;
    void reject() override;

protected:
    // The address as a whole number.
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The selected type's page in place of the one shown before.
    void OnSelChange();

    CConnectionFrameDlg& m_Dlg;
    QComboBox* m_Types;
};
