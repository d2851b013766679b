/*
 * Reaches a device of a remote program through a redirector port, with RedirTyp choosing network,
 * serial line or modem. GetRedirConnection builds the port definition, takes the port and creates
 * the connection on it; Open then supplies the part that the definition leaves out, such as the IP
 * address or phone number. It therefore has to come after GetRedirConnection, since without a port
 * it returns kNotSupported. ReleaseConnection undoes both steps, connection first. m_EndLock joins
 * creation, release and CancelForEnd, which may run on different threads.
 */
#include "Lib/conncfg/ReDirConnectionCfg.h"

#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/ini/TypedIni.h"

#include <mutex>
#include <utility>

namespace {

enum RedirKind { kLan = 0, kSerialLine = 1, kModemLine = 2 };

// Guards g_service, which all configurations share.
std::mutex g_serviceLock;
std::string g_service = "ZebRedir";

std::string Service()
{
    // The copy is made under the lock, so the caller can use the text after a later
    // SetServiceName.
    std::lock_guard guard(g_serviceLock);
    return g_service;
}

}  // namespace

// A base destructor can no longer reach this class's ReleaseConnection, so the redirector
// connection has to be ended here.
CReDirConnectionCfg::~CReDirConnectionCfg() { ReleaseConnection(); }

void CReDirConnectionCfg::SetServiceName(const std::string& service)
{
    std::lock_guard guard(g_serviceLock);
    g_service = service;
}

void CReDirConnectionCfg::Import(const std::string& file)
{
    const char* f = file.c_str();
    // Read through a 16-bit variable and not checked against the known kinds: another value is
    // kept, and GetPortDefinition and Open refuse it later.
    uint16_t kind = 0;
    IniImport(f, kSection, "RedirTyp", kind, uint16_t(0));
    m_Redir.RedirTyp = kind;
    IniImport(f, kSection, "DeviceID", m_Redir.DeviceID, -1);
    IniImport(f, kSection, "DeviceName", m_Redir.DeviceName, "");
    IniImport(f, kSection, "IPAddress", m_Redir.IPAddress, "");
    IniImport(f, kSection, "PortNr", m_Redir.PortNr, 1);
    IniImport(f, kSection, "BaudRate", m_Redir.Baudrate, 9600);
    IniImport(f, kSection, "Line", m_Redir.LineName, "");
    IniImport(f, kSection, "PhoneNr", m_Redir.PhoneNr, "");
    IniImport(f, kSection, "Address", m_Address, 3);
}

int CReDirConnectionCfg::Export(const std::string& file)
{
    TakeDlgValues();
    if (!ExportConnectionKey(file, ConnTypeRedirector))
        return 0;
    return korqdev::KeyWriter(file, kSection)
        .Put("DeviceID", int32_t(m_Redir.DeviceID))
        .Put("DeviceName", m_Redir.DeviceName)
        .Put("RedirTyp", int32_t(m_Redir.RedirTyp))
        .Put("IPAddress", m_Redir.IPAddress)
        .Put("PortNr", int32_t(m_Redir.PortNr))
        .Put("BaudRate", int32_t(m_Redir.Baudrate))
        .Put("Line", m_Redir.LineName)
        .Put("PhoneNr", m_Redir.PhoneNr)
        .Put("Address", int32_t(m_Address))
        .Ok();
}

CConnectionDlg* CReDirConnectionCfg::CreateDlg(void* parent)
{
    return CreateDlgOnce<CReDirConnectionDlg>(parent, [&](CReDirConnectionDlg& dlg) { dlg.m_Values = m_Redir; });
}

void CReDirConnectionCfg::TakeDlgValues()
{
    if (auto* dlg = dynamic_cast<CReDirConnectionDlg*>(m_pDlg.get()))
        m_Redir = dlg->m_Values;
}

std::string CReDirConnectionCfg::GetTypeName() { return korqdev::LoadResString(korqdev::kStrRedirConnection); }

std::string CReDirConnectionCfg::GetDisplayText()
{
    // The remote device number comes last in each text: port 2 with device 7 on a serial line
    // gives "COM 2 / 7". An unknown kind gives an empty text.
    switch (m_Redir.RedirTyp) {
    case kLan:
        return korqdev::Format("LAN %s / %d", m_Redir.IPAddress.c_str(), m_Redir.DeviceID);
    case kSerialLine:
        return korqdev::Format("COM %d / %d", m_Redir.PortNr, m_Redir.DeviceID);
    case kModemLine:
        return korqdev::Format("%s / %s / %d", m_Redir.LineName.c_str(), m_Redir.PhoneNr.c_str(),
                               m_Redir.DeviceID);
    default:
        return {};
    }
}

bool CReDirConnectionCfg::GetPortDefinition(std::string& definition, int& portType) const
{
    // The network definition names only the service and the modem definition only the line;
    // address and phone number follow in Open. For an unknown kind both outputs stay as they were.
    switch (m_Redir.RedirTyp) {
    case kLan:
        definition = "Service=" + Service();
        portType = PortTypTCP;
        return true;
    case kSerialLine:
        definition = korqdev::Format("PortID = \"COM%d:\", Baudrate = %d, DeviceType = Redirector", m_Redir.PortNr,
                                     m_Redir.Baudrate);
        portType = PortTypSerial;
        return true;
    case kModemLine:
        definition = m_Redir.LineName + ", DeviceType = Redirector";
        portType = PortTypTAPI;
        return true;
    default:
        return false;
    }
}

CRedirConnection* CReDirConnectionCfg::GetRedirConnection()
{
    TakeDlgValues();
    // An existing connection is returned as it is; changed settings take effect only after
    // ReleaseConnection.
    if (m_pRedirConnection)
        return m_pRedirConnection;
    std::string definition;
    int portType = 0;
    // The definition is needed only while no port is held. An unknown kind ends here, before a
    // port is requested.
    if (!m_pPort && !GetPortDefinition(definition, portType))
        return nullptr;
    if (!TakePort(definition, portType))
        return nullptr;
    CRedirConnection* made = nullptr;
    if (const DWORD result = m_pPort->CreateRedirConn(made, short(kRedirShareId), 0, -1)) {
        korqdev::ShowErrorBox(result);
        // A failed creation may still have handed out an object; it is destroyed before its port
        // is given back.
        if (made)
            made->Destroy();
        GivePortBack();
        return nullptr;
    }
    // Storing the pointer and testing m_Ending under one lock closes the gap to CancelForEnd: a
    // cancel that came while the connection was being made found no pointer, but left the flag,
    // and is carried out here.
    std::lock_guard guard(m_EndLock);
    m_pRedirConnection = made;
    if (m_Ending)
        made->CancelForEnd();
    return made;
}

void CReDirConnectionCfg::CancelForEnd()
{
    CConnectionCfg::CancelForEnd();
    std::lock_guard guard(m_EndLock);
    // Stays set for the life of the configuration, so a connection made after a release is
    // cancelled as well.
    m_Ending = true;
    if (m_pRedirConnection)
        m_pRedirConnection->CancelForEnd();
}

void CReDirConnectionCfg::ReleaseConnection()
{
    CRedirConnection* gone = nullptr;
    {
        std::lock_guard guard(m_EndLock);
        // Once the pointer is taken out under the lock, CancelForEnd can no longer reach the
        // connection. Stopping and destroying then run without the lock and do not hold up a
        // cancel.
        gone = std::exchange(m_pRedirConnection, nullptr);
    }
    if (gone) {
        gone->StopDataTransfer();
        gone->Destroy();
    }
    if (m_pPort) {
        Close();
        GivePortBack();
    }
}

DWORD CReDirConnectionCfg::Open()
{
    if (!m_pPort)
        return korqdev::kNotSupported;
    switch (m_Redir.RedirTyp) {
    case kLan:
        return m_pPort->Open(m_Redir.IPAddress.c_str());
    case kSerialLine:
        return m_pPort->Open("1");
    case kModemLine:
        return m_pPort->Open(m_Redir.PhoneNr.c_str());
    default:
        return korqdev::kNotSupported;
    }
}

DWORD CReDirConnectionCfg::Close() { return m_pPort ? m_pPort->Close() : 0; }
