#pragma once

#include "Lib/dialogs/ModalDialog.h"

class CKorDeviceAccess;

// Loads a firmware file into a recorder; the window sends it itself.
class ZEB_EXPORT CSendFirmwareDlg : public CModalDialog {
public:
    explicit CSendFirmwareDlg(CKorDeviceAccess* device) : CModalDialog("CSendFirmwareDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

private:
    CKorDeviceAccess* m_pDevice;
};
