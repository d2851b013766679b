#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <cstdint>
#include <functional>
#include <string>

class CKorDeviceAccess;

// The calibration of a recorder in two steps the user confirms: the zero
// point, then the gain at the set points. The dialog drives the device itself,
// each run of telegrams between the user's answers an exchange of its own.
class ZEB_EXPORT CKalibrateDlg : public CModalDialog {
public:
    static constexpr double kMinVoltage = 50.0, kMaxVoltage = 280.0;
    static constexpr double kMinCurrent = 1.0, kMaxCurrent = 5.0;

    explicit CKalibrateDlg(CKorDeviceAccess* device) : CModalDialog("CKalibrateDlg"), m_pDevice(device) {}

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

    // The edit's text against the range, when range checks are active:
    // accepted it becomes the set point; refused, the user is told and the
    // set point stays.
    bool CheckVoltage(const std::string& text);
    bool CheckCurrent(const std::string& text);
    // "kalibrieren" with the edits' texts. Both set points are checked again
    // first: a telegram that calibrates the device never relies on the order
    // of focus losses. A cancelled step ends without a report.
    void Calibrate(const std::string& voltageText, const std::string& currentText);
    // "Schließen": a focus loss while the window closes raises no message.
    void Close() { m_RangeChecks = false; }

    double m_Voltage = 170.0;  // V
    double m_Current = 3.6;    // A
    std::string m_Frequency;
    bool m_CanCalibrate = true;

protected:
    // Asks the identification for the network frequency; without a fitting
    // answer the calibration is not offered.
    void OnInitDialog() override;

private:
    // The telegrams as one exchange in the device's turn; 0x4000A without a device.
    uint32_t InExchange(const std::function<uint32_t()>& telegrams);
    // One telegram on the connection the device has in the exchange.
    uint32_t Telegram(const char* command, const std::string& data, uint32_t timeoutMs,
                      std::string* answer = nullptr);

    CKorDeviceAccess* m_pDevice;
    bool m_RangeChecks = true;
};
