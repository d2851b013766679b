#pragma once

#include "Lib/dialogs/ModalDialog.h"

class CKorDeviceAccess;

// Gives a recorder a new device address; the window opens, logs in and sends itself.
class ZEB_EXPORT CProfiBusAdrDlg : public CModalDialog {
public:
    explicit CProfiBusAdrDlg(CKorDeviceAccess* device) : CModalDialog("CProfiBusAdrDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

private:
    CKorDeviceAccess* m_pDevice;
};
