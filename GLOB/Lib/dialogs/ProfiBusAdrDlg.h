#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <cstdint>

class CKorDeviceAccess;

// Gives a recorder a new device address; the dialog opens, logs in and sends
// itself, and the device's connection configuration keeps the address.
class ZEB_EXPORT CProfiBusAdrDlg : public CModalDialog {
public:
    static constexpr int kMinAddress = 1, kMaxAddress = 254;

    explicit CProfiBusAdrDlg(CKorDeviceAccess* device) : CModalDialog("CProfiBusAdrDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

    // "Adresse senden" with the address taken from the edit: open, login, the
    // address telegram, logout. Tells the user; on success the configuration
    // keeps the address and lets its connection go, so the next command
    // reaches the device at the new address. The exchange's result, or that
    // of a failed open or login.
    uint32_t SendAddress();

    uint32_t m_Address = 3;

protected:
    // Shows the address the connection configuration holds.
    void OnInitDialog() override;

private:
    // The send and the configuration's new address in the device's turn,
    // which the dialog does not hold while the user types.
    uint32_t SendInTurn();

    CKorDeviceAccess* m_pDevice;
};
