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
    // The device's command interface refuses what its kind cannot run.
    uint32_t result = m_pDevice ? m_pDevice->ExecuteCommand(cmdOpen, false, nullptr) : kNotSupported;
    if (result == comm::kOk)
        result = m_pDevice->ExecuteCommand(cmdLogin, false, nullptr);
    if (result == comm::kOk) {
        result = ExchangeText(m_pDevice->GetConnection(), "P0", Format("%03u", m_Address), kShortTelegramTimeoutMs);
        m_pDevice->ExecuteCommand(cmdLogout, false, nullptr);
    }
    if (result != comm::kOk) {
        AfxMessageBox(LoadResString(kStrAddressNotSent), MB_ICONINFORMATION);
        return result;
    }
    AfxMessageBox(LoadResString(kStrAddressSent), MB_ICONINFORMATION);
    KeepAddress(*m_pDevice, m_Address);
    return result;
}
