/*
 * Connects a device as a Profibus slave and runs its automatic transfer through an auto mode
 * object. GetConnection takes the board number from the settings page, if there is one, and builds
 * the port from it; StartAutoTransfer activates a mode on that connection, opens, enables the
 * transfer and registers for timer ticks last. A stop goes the other way: ticks end first, then
 * collecting, then a final read, then the close. m_pAutoMode and m_StopEvent carry the state
 * between these calls, so a stop that timed out is taken up again by the next one.
 */
#include "Lib/conncfg/PBConnectionCfg.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/core/CommResults.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/connection/KorQAutoMode.h"
#include "Lib/connection/KorQDevPBConnection.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/ini/TypedIni.h"
#include "WVS/log/Log.h"

#include <cstdlib>

namespace {

constexpr DWORD kNoBoard = 0x10001;

}  // namespace

CPBConnectionCfg::~CPBConnectionCfg()
{
    // Ticks end before the mode goes, and the mode goes before the connection it was activated on.
    RemoveTimerClient();
    if (m_pAutoMode) {
        DWORD disabled = 0;
        StopCollecting(disabled);
        if (m_pAutoMode->Destroy() != 0)
            zebutil::LogErr("CPBConnectionCfg: auto mode of device %d still busy", m_Address);
        m_pAutoMode = nullptr;
    }
    ReleaseConnection();
}

CKorQDevConnection* CPBConnectionCfg::NewDeviceConnection() { return new CKorQDevPBConnection(); }

void CPBConnectionCfg::Import(const std::string& file)
{
    IniImport(file.c_str(), kSection, "BoardNr", m_BoardNr, 1);
    IniImport(file.c_str(), kSection, "Address", m_Address, 3);
}

int CPBConnectionCfg::Export(const std::string& file)
{
    TakeDlgValues();
    if (!ExportConnectionKey(file, ConnTypeProfibusDP))
        return 0;
    return korqdev::KeyWriter(file, kSection)
        .Put("BoardNr", int32_t(m_BoardNr))
        .Put("Address", int32_t(m_Address))
        .Ok();
}

CConnectionDlg* CPBConnectionCfg::CreateDlg(void* parent)
{
    return CreateDlgOnce<CPBConnectionDlg>(parent, [&](CPBConnectionDlg& dlg) { dlg.m_BoardNr = m_BoardNr; });
}

void CPBConnectionCfg::TakeDlgValues()
{
    // Without a page m_pDlg is null, the cast gives null as well and the present number stays. The
    // page has no address, so m_Address is not touched.
    if (auto* dlg = dynamic_cast<CPBConnectionDlg*>(m_pDlg.get()))
        m_BoardNr = dlg->m_BoardNr;
}

std::string CPBConnectionCfg::GetTypeName() { return korqdev::LoadResString(korqdev::kStrProfibusDP); }

// Board number 2 gives "Board2"; the slave address is not part of the port and goes to
// MakeConnection separately.
std::string CPBConnectionCfg::GetPortDefinition() const { return korqdev::Format("Board%d", m_BoardNr); }

std::string CPBConnectionCfg::GetDisplayText() { return korqdev::Format("%d", m_Address); }

CKorQDevConnection* CPBConnectionCfg::GetConnection()
{
    TakeDlgValues();
    return MakeConnection(GetPortDefinition(), PortTypProfibusDP, kProfibusProtocol, m_Address);
}

void CPBConnectionCfg::ReleaseConnection() { ReleaseConnectionAndPort(); }

DWORD CPBConnectionCfg::StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info)
{
    CKorQDevConnection* conn = GetConnection();
    if (!conn)
        return kNoBoard;
    m_pDevice = device;
    // A mode still attached from an earlier start is enabled again instead of a second one being
    // activated.
    if (!m_pAutoMode) {
        auto* mode = new CKorQPBAutoMode(conn);
        // Until activation succeeds only the local pointer holds the mode. On failure it is
        // destroyed here and m_pAutoMode stays null, so the next start makes a new one.
        if (const DWORD result = conn->ActivateAutoMode(mode, false)) {
            mode->Destroy();
            return result;
        }
        m_pAutoMode = mode;
    }
    Open();
    m_pAutoMode->EnableTransfer(OptProfibusDP);
    // No tick now: the first hand-over comes at the first tick at or after the due time.
    RegisterTimerClient(info);
    return 0;
}

// Creates no thread itself: it shows the status line and asks the connection for the collected
// values. StopAutoTransfer calls it too, for the last read.
DWORD CPBConnectionCfg::StartTransferThread()
{
    StatusLine(korqdev::kStrTransferStarts);
    if (CKorQDevConnection* conn = Connection())
        conn->ReadMeasuredValues();
    return 0;
}

bool CPBConnectionCfg::StopCollecting(DWORD& disabled)
{
    // A stop that timed out earlier is still pending on the same event.
    const bool pending = (m_pAutoMode->GetFlags() & CAutoMode::kFlagStopRequested) != 0;
    // Reset only for a new stop. The earlier stop may have completed since its timeout, and a
    // reset would lose that signal.
    if (!pending)
        m_StopEvent.ResetEvent();
    disabled = pending ? DWORD(comm::kStatusBusy) : m_pAutoMode->DisableTransfer(&m_StopEvent);
    // A status other than busy needs no wait; busy means the end is reported through the event,
    // within StopWaitMs.
    return disabled != comm::kStatusBusy || m_StopEvent.Wait(StopWaitMs()) == WAIT_OBJECT_0;
}

DWORD CPBConnectionCfg::StopAutoTransfer()
{
    RemoveTimerClient();
    if (m_pAutoMode) {
        DWORD disabled = 0;
        const bool ended = StopCollecting(disabled);
        // What was collected since the last tick goes to the device in any case.
        StartTransferThread();
        if (!ended) {
            // A slave gone offline never completes the stop: the mode stays attached.
            zebutil::LogErr("CPBConnectionCfg: transfer of device %d did not stop", m_Address);
            // Leaves before Close, so the connection stays open while the stop is outstanding; a
            // later call finds the request flag and waits again.
            return korqdev::kJobDidNotEnd;
        }
        if (disabled == comm::kStatusBusy && m_pAutoMode->Destroy() == 0)
            m_pAutoMode = nullptr;
    }
    Close();
    return 0;
}

void CPBConnectionDlg::UpdateData(bool save)
{
    // The edit text alone decides the number; the spin position is set on display but not read
    // back.
    if (save) {
        m_BoardNr = std::atoi(m_BoardEdit.c_str());
        return;
    }
    m_SpinPos = m_BoardNr;
    m_BoardEdit = std::to_string(m_BoardNr);
}
