// The commands whose work a dialog does.

#include "Lib/commands/CommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/TextBuffer.h"
#include "Lib/dialogs/KalibrateDlg.h"
#include "Lib/dialogs/MeasureDlg.h"
#include "Lib/dialogs/ProfiBusAdrDlg.h"
#include "Lib/dialogs/ReadIdentificationDlg.h"
#include "Lib/dialogs/SendFirmwareDlg.h"
#include "Lib/status/DeviceStateDlg.h"

using namespace korqdev;

namespace {

// The dialog runs whatever silent says: it talks to the device itself.
template <class Dialog>
uint32_t RunModal(CKorDeviceAccess* device)
{
    Dialog dlg(device);
    dlg.DoModal();
    return comm::kOk;
}

}  // namespace

// The device is reached first; each telegram run of the dialog is then an
// exchange of its own.
uint32_t CCommCmdInterface::ShowMeasuredValues(bool)
{
    return ShowDialogOfDevice([&] { RunModal<CMeasureDlg>(m_pDevice); });
}

uint32_t CCommCmdInterface::CalibrateDevice(bool)
{
    return ShowDialogOfDevice([&] { RunModal<CKalibrateDlg>(m_pDevice); });
}

uint32_t CCommCmdInterface::SendFirmware(bool, CGlbMem*)
{
    return ShowDialogOfDevice([&] { RunModal<CSendFirmwareDlg>(m_pDevice); });
}

// The dialog opens and logs in for each send itself, in the device's turn.
uint32_t CCommCmdInterface::SetBusAddress(bool) { return RunModal<CProfiBusAdrDlg>(m_pDevice); }

uint32_t CCommCmdInterface::ReadIdentification(bool silent, CGlbMem* text)
{
    CReadIdentificationDlg dlg(m_pDevice);
    return IdentifyWith(dlg, silent, text);
}

uint32_t CCommCmdInterface::IdentifyWith(CReadIdentificationDlg& dlg, bool silent, CGlbMem* text)
{
    if (!silent)
        return ShowDialogOfDevice([&] { dlg.DoModal(); });
    return Framed([&]() -> uint32_t {
        if (!text)
            return comm::kOk;
        std::string answer;
        const uint32_t result = dlg.FetchIdentification(answer);
        if (result == comm::kOk && !AppendText(text, answer))
            return comm::kOutOfMemory;
        return result;
    });
}

uint32_t CCommCmdInterface::ReadDeviceState(bool silent, CGlbMem* text)
{
    CDeviceStateDlg dlg(m_pDevice);
    return StateWith(dlg, silent, text);
}

uint32_t CCommCmdInterface::StateWith(CDeviceStateDlg& dlg, bool silent, CGlbMem* text)
{
    if (!silent)
        return ShowDialogOfDevice([&] { dlg.DoModal(); });
    return Framed([&] { return text ? dlg.ReceiveStatus(text, false) : comm::kOk; });
}
