#pragma once

#include "Lib/dialogs/ModalDialog.h"

class CKorDeviceAccess;

// The online measured values of a recorder; the window fetches them itself.
class ZEB_EXPORT CMeasureDlg : public CModalDialog {
public:
    explicit CMeasureDlg(CKorDeviceAccess* device) : CModalDialog("CMeasureDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

private:
    CKorDeviceAccess* m_pDevice;
};
