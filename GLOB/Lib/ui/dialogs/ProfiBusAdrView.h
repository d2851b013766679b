#pragma once

#include "Lib/dialogs/ProfiBusAdrDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"

// The window that gives the recorder a new device address.
class ProfiBusAdrView : public CDialog {
public:
    static constexpr int kTemplate = 10128;

    explicit ProfiBusAdrView(CProfiBusAdrDlg& dlg);

protected:
    // The address as an unsigned number in 1..254.
    void DoDataExchange(CDataExchange* dx) override;

private:
    CProfiBusAdrDlg& m_Dlg;
};
