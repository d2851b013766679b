/*
 * Polls the device once per tick and shows the six measured values as text. Tick opens the
 * exchange, Poll sends the identification request and then the values request, and ShowValues
 * checks and formats the answer. m_Time is set last, so it belongs to the values shown.
 */
#include "Lib/dialogs/MeasureDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/DeviceExchange.h"
#include "PLATFORM/time/Clock.h"

using namespace korqdev;

namespace {

constexpr char kValuesHead[] = "e00030";
constexpr size_t kFieldDigits = 5;
// The 6 head characters and six fields of five digits, 36 in all.
constexpr size_t kValuesSize = 6 + 6 * kFieldDigits;

// Leading zeros allowed; a field that is not a number gives 0.
int FieldValue(const std::string& answer, size_t index)
{
    // The caller must have checked the answer's length. Field 3, for example, covers characters 21
    // to 25; five digits reach 99999 at most and fit an int.
    int value = 0;
    for (size_t i = 0; i < kFieldDigits; ++i) {
        const char c = answer[6 + index * kFieldDigits + i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

void CMeasureDlg::OnInitDialog() { m_Frequency = "xx Hz"; }

bool CMeasureDlg::ShowValues(const std::string& answer)
{
    if (answer.size() < kValuesSize || answer.compare(0, sizeof kValuesHead - 1, kValuesHead) != 0)
        return false;
    std::string* voltages[] = {&m_UL1, &m_UL2, &m_UL3};
    std::string* currents[] = {&m_IL1, &m_IL2, &m_IL3};
    // Fields 0 to 2 are voltages in hundredths, fields 3 to 5 currents in ten-thousandths: "23015"
    // shows as "230.15", "36000" as "3.6000".
    for (size_t phase = 0; phase < 3; ++phase) {
        *voltages[phase] = Format("%5.2f", FieldValue(answer, phase) / 100.0);
        *currents[phase] = Format("%5.4f", FieldValue(answer, 3 + phase) / 10000.0);
    }
    return true;
}

bool CMeasureDlg::Tick()
{
    bool shown = false;
    if (m_pDevice)
        m_pDevice->Exchange([&] {
            // The poll's success leaves through shown; the exchange itself is told kOk even when a
            // telegram failed.
            shown = Poll();
            return comm::kOk;
        });
    return shown;
}

bool CMeasureDlg::Poll()
{
    CKorQDevConnection* conn = m_pDevice->GetConnection();
    std::string answer;
    if (ExchangeText(conn, "G0", "", kShortTelegramTimeoutMs, &answer) != comm::kOk)
        return false;
    const std::string frequency = FrequencyText(answer);
    if (frequency.empty())
        return false;
    m_Frequency = frequency;
    if (ExchangeText(conn, "E0", "", kShortTelegramTimeoutMs, &answer) != comm::kOk ||
        !ShowValues(answer))
        return false;
    m_Time = ClockText(plat::Now());
    return true;
}
