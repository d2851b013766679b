/*
 * Sends a clock time to the recorder and remembers the last one it accepted. Both send commands
 * run through SendInExchange, which calls the virtual SendTime with messages off inside the
 * device's turn and reports through Sent once the turn is over. A derived class therefore replaces
 * only the transport.
 */
#include "Lib/dialogs/SendTimeDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/CommandStrings.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/TimeRecord.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/log/Log.h"

using namespace korqdev;

uint32_t CSendTimeDlg::SendTime(std::time_t time, bool showMessages)
{
    CKorQDevConnection* conn = m_pDevice ? m_pDevice->GetConnection() : nullptr;
    if (!conn)
        return comm::kInvalidArgument;
    TimeRecord record;
    uint32_t result = MakeTimeRecord(time, record);
    // The time is logged even when no record could be made of it, so a refused time can be traced.
    vasko32::LogMsgLn("%s", TimeText(kTimeToSet, time).c_str());
    if (result == comm::kOk)
        result = conn->SetDeviceTime(record.DeviceTime());
    return Sent(result, time, showMessages);
}

// A failed send leaves the time of an earlier successful one in place.
uint32_t CSendTimeDlg::Sent(uint32_t result, std::time_t time, bool showMessages)
{
    if (result == comm::kOk)
        m_TimeSent = time;
    if (showMessages)
        AfxMessageBox(LoadResString(result == comm::kOk ? kStrTimeSent : kStrTimeNotSent),
                      result == comm::kOk ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    return result;
}

void CSendTimeDlg::OnInitDialog()
{
    m_Date.Set(plat::Now());
    m_Check.Reset();
    Tick();
}

void CSendTimeDlg::Tick() { m_Clock = ClockText(plat::Now()); }

uint32_t CSendTimeDlg::SendInExchange(const std::function<std::time_t()>& time)
{
    if (!m_pDevice)
        return Sent(comm::kInvalidArgument, 0, true);
    std::time_t sent = 0;
    const uint32_t result = m_pDevice->Exchange([&] {
        sent = time();
        // Messages stay off here because an open message box would hold the device's turn until
        // the user answers.
        return SendTime(sent, false);
    });
    return Sent(result, sent, true);
}

uint32_t CSendTimeDlg::SendPcTime()
{
    // Read once the turn came: the recorder gets the time of the send.
    return SendInExchange([] { return plat::Now(); });
}

uint32_t CSendTimeDlg::SendManualTime()
{
    std::time_t time = 0;
    // Fields that name no valid time end the send before an exchange begins.
    if (!m_Date.Get(time))
        return Sent(comm::kInvalidArgument, time, true);
    return SendInExchange([time] { return time; });
}

bool CSendTimeDlg::GetTimeSent(std::time_t& time) const
{
    if (!m_TimeSent)
        return false;
    time = *m_TimeSent;
    return true;
}
