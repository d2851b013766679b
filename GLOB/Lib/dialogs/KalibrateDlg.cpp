/*
 * Checks the typed set points and leads the user through the calibration, sending the telegrams
 * between the confirmations. Texts pass through ParseNumber and SetPoint to Check, which stores a
 * good value in m_Voltage or m_Current; Calibrate then formats those members into the telegrams.
 * Telegrams run inside InExchange, which also covers a missing device, and a failing result skips
 * the telegrams after it.
 */
#include "Lib/dialogs/KalibrateDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/dialogs/DeviceExchange.h"
#include "Lib/dialogs/DialogStrings.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/text/Numbers.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/num/CNumString.h"

#include <optional>

using namespace korqdev;

namespace {

// A number as the dialog's data exchange reads it, a comma taken for the point.
std::optional<double> ParseNumber(std::string text)
{
    if (!CNumString(text).CvtToFloat(nullptr))
        return std::nullopt;
    // "3,6" is turned into "3.6" before the conversion.
    for (char& c : text)
        if (c == ',')
            c = '.';
    return plat::AtoF(text.c_str());
}

// A set point typed into its edit; none for a text that is no number or out of range.
std::optional<double> SetPoint(const std::string& text, double minimum, double maximum)
{
    const std::optional<double> value = ParseNumber(text);
    // Both limits are included: 50 V and 280 V pass, 280.5 V does not.
    if (!value || *value < minimum || *value > maximum)
        return std::nullopt;
    return value;
}

bool Check(const std::string& text, double minimum, double maximum, uint32_t message, double& setPoint)
{
    const std::optional<double> value = SetPoint(text, minimum, maximum);
    if (!value) {
        AfxMessageBox(LoadResString(message), MB_ICONINFORMATION);
        return false;
    }
    // Written only after the check, so a refused text leaves the caller's set point as it was.
    setPoint = *value;
    return true;
}

// The question of a step; true when the user goes on.
bool Confirmed(const std::string& text)
{
    return AfxMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// Replaces the first occurrence only; a text without the mark comes back unchanged.
std::string Replaced(std::string text, const std::string& mark, const std::string& value)
{
    const size_t at = text.find(mark);
    return at == std::string::npos ? text : text.replace(at, mark.size(), value);
}

}  // namespace

uint32_t CKalibrateDlg::InExchange(const std::function<uint32_t()>& telegrams)
{
    return m_pDevice ? m_pDevice->Exchange(telegrams) : kNotSupported;
}

uint32_t CKalibrateDlg::Telegram(const char* command, const std::string& data, uint32_t timeoutMs,
                                 std::string* answer)
{
    // The device is not tested here, so call this only from a function passed to InExchange, which
    // runs it only with a device.
    return ExchangeText(m_pDevice->GetConnection(), command, data, timeoutMs, answer);
}

void CKalibrateDlg::OnInitDialog()
{
    std::string answer;
    const uint32_t result = InExchange([&] { return Telegram("G0", "", kShortTelegramTimeoutMs, &answer); });
    // The field shows either the frequency, such as "50 Hz", or the message that calibration is
    // not possible; m_CanCalibrate has to be derived before the message overwrites the empty text.
    m_Frequency = result == comm::kOk ? FrequencyText(answer) : std::string();
    m_CanCalibrate = !m_Frequency.empty();
    if (!m_CanCalibrate)
        m_Frequency = LoadResString(kStrNoCalibration);
}

bool CKalibrateDlg::CheckVoltage(const std::string& text)
{
    // With the range checks off the text is accepted unread and m_Voltage keeps its value.
    return !m_RangeChecks || Check(text, kMinVoltage, kMaxVoltage, kStrVoltageRange, m_Voltage);
}

bool CKalibrateDlg::CheckCurrent(const std::string& text)
{
    return !m_RangeChecks || Check(text, kMinCurrent, kMaxCurrent, kStrCurrentRange, m_Current);
}

void CKalibrateDlg::Calibrate(const std::string& voltageText, const std::string& currentText)
{
    // Check is called directly, so this test holds even after Close has switched the range checks
    // off. A refused voltage ends it at once, so the user gets one message, not two.
    if (!Check(voltageText, kMinVoltage, kMaxVoltage, kStrVoltageRange, m_Voltage) ||
        !Check(currentText, kMinCurrent, kMaxCurrent, kStrCurrentRange, m_Current))
        return;
    if (!Confirmed(LoadResString(kStrCalibrationStep1)))
        return;
    uint32_t result = InExchange([&] { return Telegram("D0", "", kTelegramTimeoutMs); });
    if (result == comm::kOk) {
        // With 3.6 A and 170 V the text gets "3.60" for %1 and "170" for %2.
        const std::string step2 = Replaced(Replaced(LoadResString(kStrCalibrationStep2), "%1",
                                                    Format("%3.2f", m_Current)),
                                           "%2", Format("%3.0f", m_Voltage));
        // The zero point telegram has already been sent when the user cancels here; only the
        // telegrams of the second step are left out.
        if (!Confirmed(step2))
            return;
        // One exchange holds all three telegrams, and each is sent only when the one before it
        // succeeded.
        result = InExchange([&] {
            // The current goes out in hundredths of an ampere: 3.6 A is "360". The range of 1 to 5
            // A keeps it at three digits.
            uint32_t sent = Telegram("C0", Format("%03.0f", m_Current * 100), kCalibrationTimeoutMs);
            if (sent == comm::kOk) {
                // The device keeps the moment of this telegram as its calibration date.
                const plat::CivilTime now = plat::LocalCivil(plat::Now());
                // Fifteen digits without separators: 170 V on 7 March 2024 at 09:05 gives
                // "170070320240905". The zero padding keeps each field in its place, 50 V being
                // "050".
                sent = Telegram("B0",
                                Format("%03.0f%02d%02d%04d%02d%02d", m_Voltage, now.day, now.month, now.year,
                                       now.hour, now.minute),
                                kCalibrationTimeoutMs);
            }
            return sent == comm::kOk ? Telegram("A0", "", kTelegramTimeoutMs) : sent;
        });
    }
    AfxMessageBox(LoadResString(result == comm::kOk ? kStrCalibrated : kStrCalibrationFailed), MB_ICONINFORMATION);
}
