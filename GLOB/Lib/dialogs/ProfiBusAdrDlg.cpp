#include "Lib/dialogs/ProfiBusAdrDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/dialogs/AddressCfg.h"
#include "Lib/dialogs/DeviceExchange.h"
#include "Lib/dialogs/DialogStrings.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"

using namespace korqdev;

void CProfiBusAdrDlg::OnInitDialog()
{
    if (m_pDevice)
        m_Address = ConfiguredAddress(*m_pDevice, m_Address);
}

uint32_t CProfiBusAdrDlg::SendAddress()
{
    const uint32_t result = m_pDevice ? SendInTurn() : kNotSupported;
    AfxMessageBox(LoadResString(result == comm::kOk ? kStrAddressSent : kStrAddressNotSent), MB_ICONINFORMATION);
    return result;
}

uint32_t CProfiBusAdrDlg::SendInTurn()
{
    // The open, login and logout commands take the turn again on this thread;
    // the connection is let go before another exchange can use it.
    const DeviceTurn::Scope turn(m_pDevice->Turn());
    if (!turn.Got())
        return kJobRunning;
    // The device's command interface refuses what its kind cannot run.
    uint32_t result = m_pDevice->ExecuteCommand(cmdOpen, false, nullptr);
    if (result == comm::kOk)
        result = m_pDevice->ExecuteCommand(cmdLogin, false, nullptr);
    if (result == comm::kOk) {
        result = ExchangeText(m_pDevice->GetConnection(), "P0", Format("%03u", m_Address), kShortTelegramTimeoutMs);
        m_pDevice->ExecuteCommand(cmdLogout, false, nullptr);
    }
    if (result == comm::kOk)
        KeepAddress(*m_pDevice, m_Address);
    return result;
}
