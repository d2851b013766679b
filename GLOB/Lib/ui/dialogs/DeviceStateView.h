#pragma once

#include "Lib/status/DeviceStateDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QLabel;

// The window of the device status: eight fields and the button that fetches them.
class DeviceStateView : public CDialog {
public:
    static constexpr int kTemplate = 144;

    explicit DeviceStateView(CDeviceStateDlg& dlg);

private:
    void Refill();

    CDeviceStateDlg& m_Dlg;
    QLabel* m_Fields[CDeviceStateDlg::kFieldCount];
};
