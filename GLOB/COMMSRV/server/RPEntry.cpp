#include "COMMSRV/server/RPEntry.h"

#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/server/SrvResults.h"
#include "COMMSRV/server/SrvTicks.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/MsUntil.h"
#include "PLATFORM/system/ObjectIds.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <atomic>
#include <chrono>

using namespace comm;

namespace commsrv {

namespace {

constexpr DWORD kArmMs = 20000;
constexpr DWORD kCloseMs = 10000;
constexpr DWORD kWaitingFirst = kStatusNone | kProgressWaitingForCall;  // 0xA0064
constexpr DWORD kWaitingLast = 0xA0077;
constexpr DWORD kNoId = 0xFFFFFFFF;  // the id of "no port" in the commands

}  // namespace

CRPEntry::CRPEntry(std::string text, std::unique_ptr<CPort> port, CEvent* event, Kind kind, CRedirConnection* owner)
    : m_Text(std::move(text)), m_Status(kStatusNone), m_pEvent(event), m_Res(nullptr, &m_Status),
      m_pPort(std::move(port)), m_Kind(kind), m_pOwner(owner)
{
    // The shared wake event is set by every entry; a new record must not clear it.
    m_Res.m_pEvent = event;
    do
        m_Id = plat::RegisterObjectId(this);
    while (m_Id == kNoId);
}

CRPEntry::~CRPEntry()
{
    DestroyConnection();
    m_pPort.reset();
    plat::RemoveObjectId(m_Id);
}

void CRPEntry::DestroyConnection()
{
    if (!m_pConn)
        return;
    m_pConn->StopDataTransfer();
    m_pConn->Destroy();
    m_pConn = nullptr;
}

bool CRPEntry::Waiting() const
{
    const DWORD status = std::atomic_ref<DWORD>(const_cast<DWORD&>(m_Status)).load();
    return status >= kWaitingFirst && status <= kWaitingLast;
}

DWORD CRPEntry::JobEndResult() const
{
    // The port thread stores the result before it clears the handle.
    return m_Res.JobHndl().IsEmpty() ? m_Res.m_EndResult : kStatusBusy;
}

DWORD CRPEntry::InitiateWaitForCall()
{
    DestroyConnection();
    m_LostCall = 0;
    m_CallRefused = false;
    m_Arming = false;
    m_Res.Recycle();
    if (DWORD err = m_pPort->StartOpenJob(m_Res, nullptr))
        return err;
    m_Arming = true;
    m_ArmStart = Clock::now();
    return kOk;
}

// Real time, not the library's clock: tests replace that one.
CRPEntry::Clock::time_point CRPEntry::ArmDeadline() const
{
    return m_ArmStart + std::chrono::milliseconds(kArmMs);
}

CRPEntry::Clock::time_point CRPEntry::CloseDeadline() const
{
    return m_CloseStart + std::chrono::milliseconds(kCloseMs);
}

bool CRPEntry::ArmEnded(DWORD& result)
{
    if (!m_Arming)
        return false;
    const DWORD end = JobEndResult();
    if (end != kStatusBusy) {
        result = end;
    } else if (Waiting()) {
        result = kOk;
    } else if (Clock::now() >= ArmDeadline()) {
        zebutil::LogErr("CRPEntry::InitiateWaitForCall - Timed out!");
        result = kWaitNotArmed;
    } else {
        return false;
    }
    m_Arming = false;
    m_NeverArmed = m_NeverArmed && result != kOk;
    return true;
}

DWORD CRPEntry::ArmWaitMs(DWORD cap) const
{
    if (!m_Arming && !m_Closing)
        return cap;
    return plat::MsUntil(m_Arming ? ArmDeadline() : CloseDeadline(), cap);
}

DWORD CRPEntry::AcceptCall(bool& accepted)
{
    accepted = false;
    if (m_pConn || m_Arming || m_Closing || Waiting())
        return kOk;
    if (DWORD end = JobEndResult()) {
        m_LostCall = end;
        return end;
    }
    CRedirConnection* conn = nullptr;
    // Made with the server's own share, so that a request arriving before
    // ShareApp is queued for the server instead of refused.
    DWORD result = m_pPort->CreateRedirConn(conn, short(CRedirConnection::kServerShareId), 0, -1);
    // Anyone who reaches the TCP port may call: no caller may hold the server.
    // One that ends its input after its requests still gets their replies.
    if (result == kOk && m_Kind == kSystemPort) {
        conn->LimitPeer();
        m_pPort->KeepLineAfterInputEnds();
    }
    if (result == kOk)
        result = conn->StartDataTransfer(0);
    if (result == kOk)
        result = conn->ShareApp(CRedirConnection::kServerShareId, 0, m_pEvent);
    if (result != kOk) {
        if (conn) {
            conn->StopDataTransfer();
            conn->Destroy();
        }
        // A caller that went first is counted by the server thread, not logged per call.
        if (!CallerWentFirst(result))
            zebutil::LogErr("ZebCommSrv - failed to set up redirector connection at server port %s - ErrCode: %i (%s).",
                            m_Text.c_str(), int(result), zebutil::GetErrText(result, zebutil::LangDefault).c_str());
        m_LostCall = result;
        CloseLine();
        m_CallRefused = true;
        return result;
    }
    m_pConn = conn;
    m_ConnectTime = StoredNow();
    accepted = true;
    return kOk;
}

bool CRPEntry::CloseAfterLineBreak()
{
    DWORD code = 0;
    if (!m_pPort->LineBroken(code))
        return false;
    CloseLine();
    return true;
}

void CRPEntry::CloseLine()
{
    DestroyConnection();
    m_Res.Recycle();
    if (m_pPort->StartCloseJob(m_Res) != kOk)
        return;
    m_Closing = true;
    m_CloseStart = Clock::now();
}

bool CRPEntry::CloseEnded()
{
    if (!m_Closing)
        return false;
    if (JobEndResult() == kStatusBusy) {
        if (Clock::now() < CloseDeadline())
            return false;
        zebutil::LogErr("ZebCommSrv - the line of server port %s did not close within %u ms.", m_Text.c_str(),
                        unsigned(kCloseMs));
    }
    m_Closing = false;
    return true;
}

bool CRPEntry::WaitFailed() const
{
    if (m_pConn || m_Arming || m_Closing || Waiting())
        return false;
    const DWORD end = JobEndResult();
    return end != kStatusBusy && end != kOk;
}

DWORD CRPEntry::DestroyReason() const
{
    DWORD reason = 0;
    return !m_pConn || m_pConn->CanBeDestroyed(reason) ? 0 : reason;
}

bool CRPEntry::OwesPeer()
{
    DWORD unsent = 0;
    return m_pConn && (m_pConn->PeerAwaitsReply() || (m_pPort->UnsentOnLine(unsent) && unsent != 0));
}

void CRPEntry::StopDataTransfer()
{
    if (m_pConn)
        m_pConn->StopDataTransfer();
}

}  // namespace commsrv
