#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <cstdint>
#include <string>

class CKorDeviceAccess;

// Reads the recorder's identification (order and serial number, address,
// firmware, last calibration, network frequency) and shows its fields.
class ZEB_EXPORT CReadIdentificationDlg : public CModalDialog {
public:
    static constexpr char kPlaceholder[] = "__________________";

    explicit CReadIdentificationDlg(CKorDeviceAccess* device)
        : CModalDialog("CReadIdentificationDlg"), m_pDevice(device)
    {
    }

    // The answer text of the identification telegram, stored only on 0;
    // 0x4000A without a connection.
    virtual uint32_t FetchIdentification(std::string& answer);
    // "Identifikation empfangen": fetches and shows the fields; a failure is
    // told the user and changes nothing, an empty answer changes nothing.
    uint32_t Receive();
    // The fields of an answer; one that is not an identification shows placeholders.
    void ShowIdentification(const std::string& answer);

    std::string m_SerialNumber, m_Firmware, m_Calibration, m_OrderNumber, m_Address, m_Frequency;

protected:
    // Every field shows the placeholder.
    void OnInitDialog() override;

    CKorDeviceAccess* m_pDevice;
};
