#pragma once

#include "Lib/dialogs/SendTimeDlg.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "PLATFORM/Export.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <memory>

class QLabel;
class QTimer;

// The window of the clock setting: the PC's running clock, the typed date
// and the two send buttons.
class ZEB_EXPORT SendTimeView : public CDialog {
public:
    static constexpr int kTemplate = 10129;

    explicit SendTimeView(CSendTimeDlg& dlg);
    ~SendTimeView() override;

    // "Schließen" ends only with a valid date.
    void accept() override;
    // One tick of the clock display.
    void OnTimer();

private:
    CSendTimeDlg& m_Dlg;
    std::unique_ptr<korqdev::ui::DateEdits> m_Date;
    QLabel* m_Clock;
    QTimer* m_Timer;
};
