#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <cstdint>
#include <string>

class CKorDeviceAccess;

// Loads a firmware file into a recorder; the dialog sends it itself.
class ZEB_EXPORT CSendFirmwareDlg : public CModalDialog {
public:
    explicit CSendFirmwareDlg(CKorDeviceAccess* device) : CModalDialog("CSendFirmwareDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

    // A chosen or typed file name; sending is offered for a name only.
    void SetFileName(const std::string& name);
    // "Firmware senden": the whole file to the device under a progress
    // window, and the user told how it went. Nothing happens without a name
    // or when the file does not open. The transfer's result, or 2 for nothing sent.
    uint32_t Send();

    std::string m_FileName;
    bool m_CanSend = false;

protected:
    // Sending waits for a file name.
    void OnInitDialog() override { m_CanSend = false; }

private:
    CKorDeviceAccess* m_pDevice;
};
