/*
 * Runs the redirector page and fetches the remote program's device list for it. UpdateData moves
 * values between the controls and m_Values, and OnKind uses it to store the chosen kind before
 * enabling the matching controls. LoadDeviceList works on a temporary configuration filled from
 * the controls, so the configuration being edited keeps its own port and connection.
 */
#include "Lib/conncfg/ReDirConnectionCfg.h"

#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/redirector/RedirConnection.h"
#include "Lib/conncfg/RemoteDeviceList.h"
#include "Lib/conncfg/StatusLines.h"

namespace {

// The same values as RedirSettings::RedirTyp, which is compared with them directly.
constexpr int kLanKind = 0;
constexpr int kSerialLineKind = 1;
constexpr int kModemLineKind = 2;

}  // namespace

void CReDirConnectionDlg::OnInitDialog()
{
    korqdev::FillLineList(m_Line);
    korqdev::FillPortList(m_Port);
    korqdev::FillBaudList(m_Baud);
    // The dialog offers no serial redirector; a file may still name one.
    Enable(kIdSerial, false);
    // Until this is set UpdateData leaves the device list and the enabling of controls alone.
    m_Initialised = true;
    m_Devices.SetCurSel(0);
}

void CReDirConnectionDlg::EnableByKind(int kind)
{
    for (int id : {kIdIPAddress, kIdIPLabel})
        Enable(id, kind == kLanKind);
    for (int id : {kIdPort, kIdPortLabel, kIdBaud, kIdBaudLabel})
        Enable(id, kind == kSerialLineKind);
    for (int id : {kIdLine, kIdLineLabel, kIdConfigure, kIdPhone, kIdPhoneLabel})
        Enable(id, kind == kModemLineKind);
}

void CReDirConnectionDlg::UpdateData(bool save)
{
    if (save) {
        m_Values.LineName = m_Line.SelectedText();
        m_Values.PhoneNr = m_PhoneEdit;
        m_Values.RedirTyp = m_KindRadio;
        m_Values.Baudrate = int(m_Baud.SelectedData());
        m_Values.PortNr = int(m_Port.SelectedData());
        m_Values.IPAddress = m_IPEdit;
        m_Values.DeviceName = m_Devices.SelectedText();
        // A device number of -1 is held in the list as the DWORD 4294967295 and becomes -1 again
        // through the cast to int.
        m_Values.DeviceID = int(m_Devices.SelectedData());
        return;
    }
    korqdev::SelectLine(m_Line, m_Values.LineName);
    m_PhoneEdit = m_Values.PhoneNr;
    m_KindRadio = m_Values.RedirTyp;
    if (m_Initialised) {
        EnableByKind(m_Values.RedirTyp);
        // The stored device becomes the only entry, so a later save reads back the same name and
        // number without the remote list having been loaded.
        m_Devices.Clear();
        m_Devices.Add(m_Values.DeviceName, DWORD(m_Values.DeviceID));
        m_Devices.SetCurSel(0);
    }
    korqdev::SelectBaud(m_Baud, m_Values.Baudrate);
    korqdev::SelectPort(m_Port, m_Values.PortNr);
    m_IPEdit = m_Values.IPAddress;
}

void CReDirConnectionDlg::OnKind(int kind)
{
    // The radio value has to be set first, because UpdateData(true) copies it to RedirTyp. Kind 2
    // thus enables the line and phone controls and disables the others.
    m_KindRadio = kind;
    UpdateData(true);
    EnableByKind(m_Values.RedirTyp);
}

DWORD CReDirConnectionDlg::OnConfigure(void* window)
{
    return CTAPIPort::ConfigDialog(m_Line.SelectedData(), window);
}

void CReDirConnectionDlg::LoadDeviceList()
{
    // This object has no page, so the TakeDlgValues inside GetRedirConnection leaves the settings
    // made here unchanged. Its destructor releases connection and port on the early returns.
    CReDirConnectionCfg remote;
    RedirSettings& settings = remote.Settings();
    settings.PhoneNr = m_PhoneEdit;
    settings.LineName = m_Line.SelectedText();
    settings.PortNr = int(m_Port.SelectedData());
    settings.Baudrate = int(m_Baud.SelectedData());
    settings.IPAddress = m_IPEdit;
    // The kind comes from m_Values, where OnKind stores each choice.
    settings.RedirTyp = m_Values.RedirTyp;

    CRedirConnection* conn = remote.GetRedirConnection();
    if (!conn)
        return;
    CPort* port = remote.GetPort();
    if (!port->IsOpen()) {
        if (const DWORD result = remote.Open()) {
            korqdev::ShowErrorBox(result);
            return;  // the temporary configuration releases its port
        }
    }
    if (const DWORD result = conn->StartDataTransfer()) {
        korqdev::ShowErrorBox(result);
        return;
    }
    std::vector<uint8_t> request = korqdev::DeviceListRequest();
    CommResTp res;
    const DWORD result = conn->DoSWDevJob(request.data(), DWORD(request.size()), res,
                                          CReDirConnectionCfg::kDeviceListTimeoutMs, nullptr,
                                          CReDirConnectionCfg::kRedirShareId, 0, -1);
    // The line is given up before the result is examined, so an error box does not keep it
    // occupied. The reply stays usable because res belongs to this function.
    conn->StopDataTransfer();
    port->Close();
    remote.ReleaseConnection();
    if (result != 0) {
        korqdev::ShowErrorBox(result);
        return;
    }
    // Cleared only after a successful request; on an error the old entries remain. A reply that
    // ParseDeviceList rejects leaves the list empty.
    m_Devices.Clear();
    int index = 0;
    for (const korqdev::RemoteDevice& device : korqdev::ParseDeviceList(res.m_Reply.GetPtr(), res.m_Reply.GetSize()))
        m_Devices.Insert(index++, device.name, device.id);
    m_Devices.SetCurSel(0);
}
