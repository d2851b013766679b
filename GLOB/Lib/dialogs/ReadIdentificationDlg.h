#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <cstdint>
#include <string>

class CKorDeviceAccess;

// Reads the recorder's identification (order and serial number, address,
// firmware, last calibration, network frequency).
class ZEB_EXPORT CReadIdentificationDlg : public CModalDialog {
public:
    explicit CReadIdentificationDlg(CKorDeviceAccess* device)
        : CModalDialog("CReadIdentificationDlg"), m_pDevice(device)
    {
    }

    // The answer text of the identification telegram, stored only on 0;
    // 0x4000A without a connection.
    virtual uint32_t FetchIdentification(std::string& answer);

protected:
    CKorDeviceAccess* m_pDevice;
};
