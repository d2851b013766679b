#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <string>

class CKorDeviceAccess;

// The present voltages, currents and network frequency of a recorder,
// fetched once a tick while the window is open; each poll is an exchange of
// its own, so the device and its line are free between polls.
class ZEB_EXPORT CMeasureDlg : public CModalDialog {
public:
    static constexpr int kTickMs = 1000;

    explicit CMeasureDlg(CKorDeviceAccess* device) : CModalDialog("CMeasureDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

    // One poll: the identification for the frequency, then the present
    // values and the PC's time. A poll that fails leaves every field as it
    // was; true when the values were shown.
    bool Tick();
    // The six values of a present-values answer; false, and nothing
    // changed, when the answer is none.
    bool ShowValues(const std::string& answer);

    std::string m_IL1, m_IL2, m_IL3, m_UL1, m_UL2, m_UL3, m_Frequency;
    std::string m_Time;

protected:
    // The frequency is not known yet.
    void OnInitDialog() override;

private:
    // The poll's telegrams on the connection the device has in the exchange.
    bool Poll();

    CKorDeviceAccess* m_pDevice;
};
