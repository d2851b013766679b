/*
 * Takes a port and puts a device connection on it, and opens and closes the line through the two.
 * MakeConnection takes the port first and then initialises the connection; the release runs the
 * other way round. Since connections of several devices can share a port, Open and Close mark this
 * one active or inactive and touch the line only when the port has no active connection. Whenever
 * the held port changes, the device's turn is told its line.
 */
#include "Lib/conncfg/ConnectionCfg.h"

#include "COMM/ports/Port.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/conncfg/ConnectionDlg.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTurn.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "VASKO32/ini/TypedIni.h"

CConnectionCfg::CConnectionCfg() : m_pTransferEvent(std::make_unique<CEvent>(false, true)) {}

CConnectionCfg::~CConnectionCfg() = default;

void CConnectionCfg::DeleteDlg() { m_pDlg.reset(); }

CKorQDevConnection* CConnectionCfg::Connection()
{
    return m_pConnection ? m_pConnection : GetConnection();
}

int CConnectionCfg::ExportConnectionKey(const std::string& file, int type)
{
    return IniExport(file.c_str(), kSection, "Connection", int32_t(type));
}

void CConnectionCfg::StatusLine(uint32_t stringId)
{
    korqdev::AppendStatusLine(korqdev::FormatRes(stringId, GetDisplayText().c_str()));
}

void CConnectionCfg::StatusLineWithError(uint32_t stringId, DWORD code)
{
    StatusLine(stringId);
    korqdev::AppendStatusLine(korqdev::ErrorText(code));
}

CKorQDevConnection* CConnectionCfg::NewDeviceConnection()
{
    return new CKorQDevSerialConnection();
}

// The first successful call keeps the manager use that GetInstance took, and GivePortBack drops
// it. The other two exits give theirs back at once, so the uses stay balanced.
bool CConnectionCfg::TakePort(const std::string& definition, int portType)
{
    CKorQDevConnectionmanager* manager = CKorQDevConnectionmanager::GetInstance();
    if (m_pPort) {
        CKorQDevConnectionmanager::CleanUp(false);  // the port holds its use already
        return true;
    }
    m_pPort = manager->GetPort(definition, PortTypTp(portType));
    if (!m_pPort) {
        CKorQDevConnectionmanager::CleanUp(false);
        return false;
    }
    m_PortName = definition;
    m_pLineTurn = manager->LineTurn(definition);
    ShowLineToTurn();
    return true;
}

void CConnectionCfg::GivePortBack()
{
    if (!m_pPort)
        return;
    // ReleasePort goes by the name, so m_PortName is cleared only afterwards.
    CKorQDevConnectionmanager::GetInstance()->ReleasePort(m_PortName);
    CKorQDevConnectionmanager::CleanUp(false);  // this call's use
    CKorQDevConnectionmanager::CleanUp(false);  // the use that came with the port
    m_pPort = nullptr;
    m_PortName.clear();
    m_pLineTurn.reset();
    ShowLineToTurn();
}

void CConnectionCfg::SetDeviceTurn(DeviceTurn* turn)
{
    // The turn may be set before or after the port is taken: both paths call ShowLineToTurn, and
    // the later one passes the line on.
    m_pTurn = turn;
    ShowLineToTurn();
}

void CConnectionCfg::ShowLineToTurn()
{
    if (m_pTurn)
        m_pTurn->SetLine(m_pLineTurn);
}

CKorQDevConnection* CConnectionCfg::MakeConnection(const std::string& definition, int portType, DWORD protocol,
                                                   int address)
{
    // While a connection is held, the arguments have no effect; other settings need
    // ReleaseConnectionAndPort first.
    if (m_pConnection)
        return m_pConnection;
    if (!TakePort(definition, portType))
        return nullptr;
    CKorQDevConnection* made = NewDeviceConnection();
    if (const DWORD result = made->Init(m_pPort, protocol, address, -1)) {
        korqdev::ShowErrorBox(result);
        // m_pConnection is still null here, so a failed Init leaves nothing behind and the next
        // call starts afresh.
        made->Destroy();
        GivePortBack();
        return nullptr;
    }
    m_pConnection = made;
    m_pPort->AddConn(made);
    return made;
}

void CConnectionCfg::ReleaseConnectionAndPort()
{
    // The port destroys what is left on it, so the connection goes first.
    if (m_pConnection) {
        m_pConnection->Destroy();
        m_pConnection = nullptr;
    }
    GivePortBack();
}

DWORD CConnectionCfg::Open()
{
    // Comes before the test of m_pPort, because MakeConnection is what takes the port.
    CKorQDevConnection* conn = Connection();
    DWORD result = 0;
    if (!m_pPort || !conn)
        result = korqdev::kNotSupported;
    else if (!m_pPort->GetActiveConnection())
        result = m_pPort->Open(nullptr);
    if (result == 0) {
        conn->SetActiveInformation(true, nullptr);
        StatusLine(korqdev::kStrOpened);
    } else {
        StatusLine(korqdev::kStrOpenFailed);
    }
    return result;
}

DWORD CConnectionCfg::Close()
{
    if (!m_pPort)
        return 0;
    // Must precede the test below, which would otherwise find this connection still active and
    // leave the port open.
    if (CKorQDevConnection* conn = Connection())
        conn->SetActiveInformation(false, nullptr);
    // Another device's connection keeps the line open.
    if (m_pPort->GetActiveConnection())
        return 0;
    const DWORD result = m_pPort->Close();
    if (result == 0)
        StatusLine(korqdev::kStrClosed);
    else
        StatusLineWithError(korqdev::kStrCloseFailed, result);
    return result;
}
