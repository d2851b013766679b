/*
 * Fetches the identification answer and cuts it into the fields the dialog shows. Receive runs
 * FetchIdentification inside a device exchange and hands a non-empty answer to ShowIdentification,
 * which cuts it by fixed positions. What is missing from the answer shows as the placeholder.
 */
#include "Lib/dialogs/ReadIdentificationDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/dialogs/DeviceExchange.h"
#include "Lib/dialogs/DialogStrings.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"

using namespace korqdev;

namespace {

// Where the fields stand in the answer, and how long they are.
struct Cut {
    size_t at, length;
};
// The cuts follow the 6 head characters without gaps, each starting where the last one ends: 6 +
// 18 = 24, 24 + 18 = 42, up to 66, where the frequency stands.
constexpr Cut kOrderNumber{6, 18};
constexpr Cut kSerialNumber{24, 18};
constexpr Cut kAddress{42, 3};
constexpr Cut kFirmware{45, 9};
constexpr Cut kCalibration{54, 12};

// The field, or what of it the answer holds.
std::string Field(const std::string& answer, Cut cut)
{
    // substr throws for a start beyond the end, so a short answer is caught here.
    return cut.at < answer.size() ? answer.substr(cut.at, cut.length) : std::string();
}

// "070320240905" becomes "07.03.2024 09:05"; twelve zeros give the dashes. An empty field stays
// empty so that the placeholder replaces it.
std::string CalibrationText(const std::string& digits)
{
    if (digits.empty())
        return {};
    const auto part = [&](size_t at, size_t n) { return at < digits.size() ? digits.substr(at, n) : ""; };
    const std::string text =
        part(0, 2) + "." + part(2, 2) + "." + part(4, 4) + " " + part(8, 2) + ":" + part(10, 2);
    return text == "00.00.0000 00:00" ? "-------------" : text;
}

// May return its own argument, so a result made from a temporary has to be copied in the same
// statement, as ShowIdentification does. The placeholder is static because a reference to it is
// returned.
const std::string& OrPlaceholder(const std::string& text)
{
    static const std::string placeholder = CReadIdentificationDlg::kPlaceholder;
    return text.empty() ? placeholder : text;
}

}  // namespace

uint32_t CReadIdentificationDlg::FetchIdentification(std::string& answer)
{
    // Without a device the null connection makes ExchangeText return kNotSupported.
    CKorQDevConnection* conn = m_pDevice ? m_pDevice->GetConnection() : nullptr;
    return ExchangeText(conn, "G0", "", kShortTelegramTimeoutMs, &answer);
}

void CReadIdentificationDlg::OnInitDialog()
{
    for (std::string* field : {&m_SerialNumber, &m_Firmware, &m_Calibration, &m_OrderNumber, &m_Address,
                               &m_Frequency})
        *field = kPlaceholder;
}

void CReadIdentificationDlg::ShowIdentification(const std::string& answer)
{
    // An answer with another head sets all six fields to the placeholder.
    const bool valid = IsIdentification(answer);
    const auto field = [&](Cut cut) { return valid ? Field(answer, cut) : std::string(); };
    m_OrderNumber = OrPlaceholder(field(kOrderNumber));
    m_SerialNumber = OrPlaceholder(field(kSerialNumber));
    m_Address = OrPlaceholder(field(kAddress));
    m_Firmware = OrPlaceholder(field(kFirmware));
    m_Calibration = OrPlaceholder(CalibrationText(field(kCalibration)));
    m_Frequency = OrPlaceholder(valid ? FrequencyText(answer) : std::string());
}

uint32_t CReadIdentificationDlg::Receive()
{
    std::string answer;
    const uint32_t result =
        m_pDevice ? m_pDevice->Exchange([&] { return FetchIdentification(answer); }) : kNotSupported;
    // After a failure the fields keep what they showed before.
    if (result != comm::kOk) {
        AfxMessageBox(LoadResString(kStrIdentificationFailed), MB_ICONEXCLAMATION);
        return result;
    }
    if (!answer.empty())
        ShowIdentification(answer);
    return result;
}
