#pragma once

#include "Lib/dialogs/ModalDialog.h"

class CKorDeviceAccess;

// The calibration of a recorder; the window drives the device itself.
class ZEB_EXPORT CKalibrateDlg : public CModalDialog {
public:
    explicit CKalibrateDlg(CKorDeviceAccess* device) : CModalDialog("CKalibrateDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

private:
    CKorDeviceAccess* m_pDevice;
};
