/*
 * Implements the configuration for a dialled modem line and the one for devices without a
 * connection. Modem configurations may share a port, whose active connection marks the current
 * holder of the call. Open dials when there is no holder, redials its own dropped call, or goes
 * through TakeOver when another connection is active; Close gives up the mark before it hangs up.
 * The timer client calls CheckLine between transfers to hang up an idle line. The no-connection
 * configuration answers Open and Close with kNotSupported.
 */
#include "Lib/conncfg/ModemConnectionCfg.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/TAPIPort.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/system/ObjectIds.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/ini/TypedIni.h"
#include "VASKO32/log/Log.h"

#include <cstring>

namespace {

constexpr DWORD kModemBusy = 0x40011;
constexpr DWORD kAlreadyClosed = 0x10002;  // a close of a port that is not open

}  // namespace

CModemConnectionCfg::CModemConnectionCfg() : m_ObjectId(plat::RegisterObjectId(this))
{
    // The id travels with the active connection, so that another configuration can find this one
    // through ActiveOwner and ask it to close.
    m_ActiveInfo.AddTail(&m_ObjectId, sizeof m_ObjectId);
}

CModemConnectionCfg::~CModemConnectionCfg()
{
    // The transfer has to end before its connection is released. Both happen here because a
    // virtual call from the base destructor would no longer reach this class's ReleaseConnection.
    EndTransferThread();
    ReleaseConnection();
    plat::RemoveObjectId(m_ObjectId);
}

void CModemConnectionCfg::Import(const std::string& file)
{
    IniImport(file.c_str(), kSection, "Line", m_LineName, "");
    IniImport(file.c_str(), kSection, "PhoneNr", m_PhoneNr, "");
    IniImport(file.c_str(), kSection, "Address", m_Address, 3);
}

int CModemConnectionCfg::Export(const std::string& file)
{
    // Entries on an existing settings page are fetched first, so the file gets what the user last
    // confirmed there. If the connection key cannot be written, the other keys are not attempted.
    TakeDlgValues();
    if (!ExportConnectionKey(file, ConnTypeModem))
        return 0;
    return korqdev::KeyWriter(file, kSection)
        .Put("Line", m_LineName)
        .Put("PhoneNr", m_PhoneNr)
        .Put("Address", int32_t(m_Address))
        .Ok();
}

CConnectionDlg* CModemConnectionCfg::CreateDlg(void* parent)
{
    return CreateDlgOnce<CModemConnectionDlg>(parent, [&](CModemConnectionDlg& dlg) {
        dlg.m_PhoneNr = m_PhoneNr;
        dlg.m_LineName = m_LineName;
    });
}

void CModemConnectionCfg::TakeDlgValues()
{
    // Without a page the cast gives null and the stored values stay. With one, the values come
    // from the page's members, which UpdateData(true) filled from its controls.
    if (auto* dlg = dynamic_cast<CModemConnectionDlg*>(m_pDlg.get())) {
        m_PhoneNr = dlg->m_PhoneNr;
        m_LineName = dlg->m_LineName;
    }
}

std::string CModemConnectionCfg::GetTypeName() { return korqdev::LoadResString(korqdev::kStrModemConnection); }

CKorQDevConnection* CModemConnectionCfg::GetConnection()
{
    TakeDlgValues();
    return MakeConnection(m_LineName, PortTypTAPI, kAsciiProtocol, m_Address);
}

void CModemConnectionCfg::ReleaseConnection() { ReleaseConnectionAndPort(); }

std::string CModemConnectionCfg::GetDisplayText()
{
    return korqdev::Format("%s / %s / %d", m_LineName.c_str(), m_PhoneNr.c_str(), m_Address);
}

CModemConnectionCfg* CModemConnectionCfg::ActiveOwner(CConnection* active)
{
    CGlbMem* info = nullptr;
    // Active information of exactly 4 bytes is taken for an object id. The cast below relies on
    // such ids being registered by this class alone, so no other connection kind on the port may
    // use that size.
    if (!active->IsActive(&info) || !info || info->GetSize() != sizeof(uint32_t))
        return nullptr;
    uint32_t id = 0;
    std::memcpy(&id, info->GetPtr(), sizeof id);
    return static_cast<CModemConnectionCfg*>(plat::LookupObjectId(id));
}

void CModemConnectionCfg::Activate()
{
    if (CKorQDevConnection* conn = Connection())
        conn->SetActiveInformation(true, &m_ActiveInfo);
}

// Returns 0 when this configuration holds the line afterwards. Every failure becomes kModemBusy,
// so the caller does not learn whether closing or dialling failed.
DWORD CModemConnectionCfg::TakeOver(CConnection* active)
{
    if (m_TransferRunning) {
        // Our own transfer opens: the other device keeps the line.
        vasko32::LogMsgLn(kPortBusyLog, m_Address);
        return kModemBusy;
    }
    // Two devices behind the same phone number share one call: only the active mark moves, first
    // off the old connection, then onto this one.
    auto* tapi = dynamic_cast<CTAPIPort*>(m_pPort);
    if (tapi && tapi->GetPhoneNr() == m_PhoneNr) {
        // The call reaches our recorder already: no new call.
        active->SetActiveInformation(false, nullptr);
        Activate();
        return 0;
    }
    // Only a line whose holder is known may be taken over: its recorder is another.
    CModemConnectionCfg* owner = ActiveOwner(active);
    if (!owner)
        return kModemBusy;
    // The holder closes through its own configuration, which clears its mark and writes its status
    // line. A port that was closed already is as good as freed. If the dialling then fails, the
    // former holder has still lost the line.
    DWORD result = owner->Close();
    if (result == kAlreadyClosed)
        result = 0;
    if (result == 0)
        result = m_pPort->Open(m_PhoneNr.c_str());
    if (result != 0)
        return kModemBusy;
    Activate();
    return 0;
}

DWORD CModemConnectionCfg::Open()
{
    DWORD result = 0;
    if (!Connection() || !m_pPort) {
        result = korqdev::kNotSupported;
    } else if (CConnection* active = m_pPort->GetActiveConnection(); !active) {
        result = m_pPort->Open(m_PhoneNr.c_str());
        if (result == 0)
            Activate();
    } else if (active == m_pConnection) {
        // The connection can still be marked active although the call has dropped; then it is
        // dialled again and the mark stays as it is.
        if (!m_pPort->IsOpen())
            result = m_pPort->Open(m_PhoneNr.c_str());
    } else {
        result = TakeOver(active);
    }
    if (result == 0)
        StatusLine(korqdev::kStrOpened);
    else
        StatusLineWithError(korqdev::kStrOpenFailed, result);
    return result;
}

DWORD CModemConnectionCfg::Close()
{
    if (!m_pPort)
        return 0;
    // The own mark goes first, so that a connection found active below belongs to somebody else.
    // The call is then left to it, and 0 is returned without a status line.
    if (m_pConnection)
        m_pConnection->SetActiveInformation(false, nullptr);
    if (m_pPort->GetActiveConnection())
        return 0;
    const DWORD result = m_pPort->Close();
    if (result == 0)
        StatusLine(korqdev::kStrClosed);
    else
        StatusLineWithError(korqdev::kStrCloseFailed, result);
    return result;
}

DWORD CModemConnectionCfg::StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info)
{
    return StartTimedTransfer(device, info);
}

DWORD CModemConnectionCfg::StopAutoTransfer() { return StopTimedTransfer(); }

void CModemConnectionCfg::CheckLine()
{
    // Cheap tests come first: a port that is missing, busy or closed needs no hanging up, and a
    // running transfer keeps its line.
    if (!m_pPort || !m_pPort->PortIdle() || !m_pPort->IsOpen())
        return;
    if (m_TransferRunning)
        return;
    // A command between two of its jobs leaves the port idle: the line stays
    // while anybody holds the device's turn (this thread too, in a loop of its
    // command), and nobody takes it during the close.
    if (m_pDevice && (m_pDevice->Turn().Held() || !m_pDevice->Turn().Take(0)))
        return;
    const plat::CivilTime now = plat::LocalCivil(plat::Now());
    vasko32::LogMsgLn("ClosePort um %04d:%02d:%02d:%02d:%02d:%02d\n", now.year, now.month, now.day, now.hour,
                      now.minute, now.second);
    // The result is not used: if the port stays open, a later tick comes here again. The turn is
    // given back only after the close, and only if there was a device to take it from.
    Close();
    if (m_pDevice)
        m_pDevice->Turn().Give();
}

void CModemConnectionDlg::OnInitDialog() { korqdev::FillLineList(m_Line); }

void CModemConnectionDlg::UpdateData(bool save)
{
    // Saving copies the controls into the members that TakeDlgValues reads; otherwise the members
    // fill the controls, with the line selected by its name.
    if (save) {
        m_LineName = m_Line.SelectedText();
        m_PhoneNr = m_PhoneEdit;
        return;
    }
    korqdev::SelectLine(m_Line, m_LineName);
    m_PhoneEdit = m_PhoneNr;
}

// The provider's settings of a line are its modem's entry in the key store.
DWORD CModemConnectionDlg::OnConfigure(void* window) { return CTAPIPort::ConfigDialog(m_Line.SelectedData(), window); }

// The no-connection configuration.

namespace {

// A device connection on no port: every operation answers "not supported".
class CUnboundConnection : public CKorQDevConnection {
public:
    CUnboundConnection() = default;
};

}  // namespace

// The base destructor could no longer reach this override, so the connection is released here.
CNoConnectionCfg::~CNoConnectionCfg() { ReleaseConnection(); }

void CNoConnectionCfg::Import(const std::string& file)
{
    IniImport(file.c_str(), kSection, "Address", m_Address, 3);
}

int CNoConnectionCfg::Export(const std::string& file)
{
    TakeDlgValues();
    if (!ExportConnectionKey(file, ConnTypeNone))
        return 0;
    return IniExport(file.c_str(), kSection, "Address", int32_t(m_Address));
}

CConnectionDlg* CNoConnectionCfg::CreateDlg(void* parent)
{
    return CreateDlgOnce<CNoConnectionDlg>(parent, [](CNoConnectionDlg&) {});
}

std::string CNoConnectionCfg::GetTypeName() { return korqdev::LoadResString(korqdev::kStrNoConnection); }

CKorQDevConnection* CNoConnectionCfg::GetConnection()
{
    TakeDlgValues();
    // The same object is returned until ReleaseConnection destroys it; the next call then makes a
    // new one.
    if (!m_pConnection)
        m_pConnection = new CUnboundConnection();
    return m_pConnection;
}

void CNoConnectionCfg::ReleaseConnection()
{
    if (m_pConnection) {
        m_pConnection->Destroy();
        // Cleared so that a second release, such as the destructor's after an explicit one, does
        // nothing.
        m_pConnection = nullptr;
    }
}

DWORD CNoConnectionCfg::Open() { return korqdev::kNotSupported; }

DWORD CNoConnectionCfg::Close() { return korqdev::kNotSupported; }

std::string CNoConnectionCfg::GetDisplayText()
{
    return korqdev::Format("%s / %d", GetTypeName().c_str(), m_Address);
}
