/*
 * Holds what all ports share: lifetime, the connection list, the line-failure state and the
 * bookkeeping of the running job. Callers change shared state under m_PortCS and wake the port
 * thread with TriggerPortEv. A job's progress reaches its caller through the record at m_pJobRes,
 * by SetJobStatus and finally SetJobEndRes. What is being served has its own lock, so RemoveConn
 * can wait for it without the port lock.
 */
#include "COMM/ports/Port.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/LiveRegistry.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/jobs/Job.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/protocols/Protocol.h"
#include "COMM/seams/RedirLink.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

using namespace comm;

namespace {
// Created on first use; it lets CancelJobOf find a port by the id in a job handle.
LiveRegistry& Ports()
{
    static LiveRegistry registry;
    return registry;
}
}  // namespace

CPort::CPort()
    : m_WriteQueue([this](int fd, const BYTE* data, size_t len, size_t& written) { return WriteLine(fd, data, len, written); },
                   [this](const BYTE* data, DWORD len) {
                       // The length is the lambda's own copy, so a change SendPostProc makes to it
                       // does not reach the queue.
                       m_LastWriteTick = comm::Now();
                       SendPostProc(const_cast<BYTE*>(data), len, 0);
                   })
{
    m_ObjectId = Ports().Add(this);
}

CPort::~CPort()
{
    Destroy();
    Ports().Remove(this, m_ObjectId);
    // Must go here and not with the members: its destructor uses m_WriteQueue, which is declared
    // after m_pOv and so would already be destroyed.
    m_pOv.reset();
    // The port owns its connections; each leaves the list through RemoveConn.
    for (;;) {
        CConnection* conn = GetConnection();
        if (!conn)
            break;
        // The second look at the front keeps a connection that failed but already left the list
        // from being deleted here.
        if (conn->Destroy() != kOk && GetConnection() == conn)
            delete conn;  // one that refuses still goes with its port
    }
}

DWORD CPort::GetPropertyFlags(void*) { return m_PropertyFlags; }

void CPort::SetCharForRcvdEvent(int ch) { m_RcvEventChar = ch < 0 ? 0 : ch; }

DWORD CPort::IOCtl(WORD, void*, void*, int) { return kInvalidArgument; }

DWORD CPort::Status(PortState& state, void*, int)
{
    state = GetState();
    return kOk;
}

int CPort::ConvertToHndl() { return -1; }

bool CPort::UnsentOnLine(DWORD& bytes)
{
    bytes = 0;
    return false;
}

bool CPort::AckedOnLine(uint64_t& bytes)
{
    bytes = 0;
    return false;
}

void CPort::SetBufferSizes(int, int) {}

// Cancelling I/O needs no system entry here, so there is nothing to release.
void CPort::ReleaseAPI() {}

void CPort::TriggerPortEv(DWORD bits)
{
    // The bits go in before the event, so the woken thread sees them; 0 is a plain wake-up.
    if (bits)
        m_TriggerFlags |= bits;
    m_PortEvent.SetEvent();
}

bool CPort::LineBroken(DWORD& code)
{
    // A pretended code hides the real one without changing it, so PretendLineBroken(0) brings the
    // real state back. A terminate request, in contrast, overwrites m_BrokenEC for good.
    if (DWORD pretended = m_PretendedEC) {
        code = pretended;
        return true;
    }
    if (m_TriggerFlags & kTriggerTerminate)
        m_BrokenEC = kPortDestroyed;
    code = m_BrokenEC;
    return code != 0;
}

bool CPort::RefusesJobs(DWORD& code)
{
    // An open port accepts jobs even when its line is broken. A closing port or one closed by a
    // line break refuses them, and in the other states only a broken line does.
    const PortState state = GetState();
    if (state == PortOpen)
        return false;
    const bool broken = LineBroken(code);
    if (state != PortClosing && state != ClosedByLineBreak && !broken)
        return false;
    if (!broken)
        code = kLineBroken;
    return true;
}

bool CPort::TransferRefused(DWORD length, DWORD& count, DWORD& code)
{
    count = 0;
    if (GetState() != PortOpen) {
        code = kPortNotOpen;
        return true;
    }
    if (LineBroken(code))
        return true;
    code = kOk;
    // A zero length also returns true, but with kOk and a count of 0, so the caller ends at once
    // with success.
    return length == 0;
}

void CPort::PretendLineBroken(DWORD code)
{
    CStackCS lock(m_PortCS);
    m_PretendedEC = code;
}

CJob* CPort::GetActJob()
{
    CStackCS lock(m_PortCS);
    return m_ActJob.get();
}

CConnection* CPort::GetConnection()
{
    CStackCS lock(m_PortCS);
    return m_Connections.empty() ? nullptr : m_Connections.front();
}

CConnection* CPort::GetActiveConnection()
{
    CStackCS lock(m_PortCS);
    for (CConnection* conn : m_Connections)
        if (conn->IsActive(nullptr))
            return conn;
    return nullptr;
}

void CPort::AddConn(CConnection* conn)
{
    {
        CStackCS lock(m_PortCS);
        m_Connections.push_back(conn);
        CProtocol* protocol = nullptr;
        conn->GetInfo(protocol);
        // The event character belongs to the whole port: the last connection added with a
        // terminating character sets it, and a negative one leaves it alone.
        if (protocol && protocol->GetPDUTerminatingChar() >= 0)
            SetCharForRcvdEvent(protocol->GetPDUTerminatingChar());
    }
    TriggerPortEv(0);
}

void CPort::RemoveConn(CConnection* conn)
{
    {
        CStackCS lock(m_PortCS);
        for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it) {
            if (*it == conn) {
                m_Connections.erase(it);
                break;
            }
        }
        // A job of the connection that the thread runs now must end before
        // the connection frees what that job uses.
        if (m_ActJob && Serving(conn, nullptr))
            m_ActJob->RequestCancel();
    }
    TriggerPortEv(0);
    std::unique_lock guard(m_ServingLock);
    // Waits without a time limit until SetServing names something else, so the thread that serves
    // conn must not call this for it. The port lock is already released here.
    m_ServingDone.wait(guard, [&] { return m_pServingConn != conn; });
}

bool CPort::Serving(CConnection* conn, CAutoMode* am)
{
    std::lock_guard guard(m_ServingLock);
    // Null arguments never match, so an idle port does not count as serving a null connection.
    return (conn && m_pServingConn == conn) || (am && m_pServingAutoMode == am);
}

void CPort::SetServing(CConnection* conn, CAutoMode* am)
{
    std::lock_guard guard(m_ServingLock);
    m_pServingConn = conn;
    m_pServingAutoMode = am;
    m_ServingDone.notify_all();
}

void CPort::SetJobStatus(DWORD code, JobHndlTp* h)
{
    CStackCS lock(m_PortCS);
    CommResTp* res = m_pJobRes;
    if (!res)
        return;
    // A handle marks the start of a job: the old reply is cleared and m_ActJobHndl, which
    // CancelJob compares, is set.
    if (h) {
        res->m_Word1 = res->m_Word2 = 0;
        res->SetJobHndl(*h);
        res->m_EndResult = kStatusBusy;
        res->m_Reply.SetSize(0);
        res->m_Text.clear();
        m_ActJobHndl = *h;
    }
    if (res->m_pCallerWord) {
        // Small codes are merged into kStatusNone. Code 0 thus becomes exactly kStatusNone and
        // sets no event.
        if (code < 0x10000)
            code |= kStatusNone;
        res->SetCallerWord(code);
        if (code != kStatusNone && res->m_pEvent)
            res->m_pEvent->SetEvent();
    }
}

void CPort::SetJobEndRes(DWORD result)
{
    CEvent* event = nullptr;
    CEvent* endEvent = nullptr;
    {
        CStackCS lock(m_PortCS);
        CommResTp* res = m_pJobRes;
        if (!res)
            return;
        res->m_EndResult = result;  // before the word, as in CommResTp::SetEndResult
        res->SetJobHndl(JobHndlTp());
        res->SetCallerWord(kStatusNone);
        // The event pointers are copied out because they are set after the lock is released, when
        // the record is no longer touched.
        event = res->m_pEvent;
        endEvent = res->m_pEndEvent;
        m_pJobRes = nullptr;
        m_ActJobHndl.Clear();
    }
    if (event)
        event->SetEvent();
    if (endEvent)
        endEvent->SetEvent();
}

COverlapped* CPort::GetOv(bool recycle)
{
    if (!m_pOv)
        m_pOv = std::make_unique<COverlapped>(this);
    else if (recycle)
        m_pOv->Recycle();
    // A record made while the line was closed may hold -1, so the descriptor is asked for again
    // until there is one.
    if (m_pOv->GetHandle() < 0)
        m_pOv->SetHandle(ConvertToHndl());
    return m_pOv.get();
}

void CPort::EnableLineClosedNotification(CConnection* conn, DWORD value)
{
    CStackCS lock(m_PortCS);
    m_pLineClosedConn = conn;
    m_LineClosedValue = value;
}

void CPort::SendLineClosedNotification(DWORD code)
{
    CConnection* conn = nullptr;
    DWORD value = 0;
    {
        CStackCS lock(m_PortCS);
        conn = m_pLineClosedConn;
        value = m_LineClosedValue;
    }
    // The other connection is called without the port lock: it may queue work here.
    const bool sent = CConnection::UseIfValid(conn, [&] {
        if (CRedirLink* link = dynamic_cast<CRedirLink*>(conn))
            link->SendNotification(CRedirLink::kLineClosed, value, code);
    });
    CStackCS lock(m_PortCS);
    // EnableLineClosedNotification may have named another connection during the unlocked call;
    // that registration must stay as it is.
    if (m_pLineClosedConn != conn)
        return;
    if (sent)
        m_LineClosedSent = true;
    else
        m_pLineClosedConn = nullptr;
}

void CPort::Do_Open_IdleProcessing()
{
    bool notify = false;
    DWORD code = 0;
    {
        CStackCS lock(m_PortCS);
        // Decided under the lock but sent after it, since the notification calls into another
        // connection. m_LineClosedSent stops a repeat on the next idle pass.
        notify = m_pLineClosedConn && !m_LineClosedSent && LineBroken(code);
    }
    if (notify)
        SendLineClosedNotification(code);
}

bool CPort::PortIdle()
{
    CStackCS lock(m_PortCS);
    if (m_ActJob || OptAutoModeActive())
        return false;
    for (CConnection* conn : m_Connections)
        if (!conn->ConnIdle())
            return false;
    return true;
}

DWORD CPort::CancelJob(JobHndlTp h)
{
    CStackCS lock(m_PortCS);
    // Only the running job can be cancelled here. SetJobEndRes clears the handle, so a cancel that
    // comes too late ends as kNotRunningJob.
    if (h != m_ActJobHndl)
        return kNotRunningJob;
    switch (h.type) {
    case JobHndlTp::kPortOpen:
        // Only requests the cancel: kOk means the flag is set, not that the open has ended.
        TriggerPortEv(kTriggerCancelOpen);
        return kOk;
    case JobHndlTp::kPortClose:
        return kCannotCancel;
    case JobHndlTp::kConnection:
        if (!m_ActJob) {
            zebutil::LogMsgLn("CPort::CancelJob - m_ActJob == NULL");
            return kInternalError;
        }
        return m_ActJob->CancelIt();
    default:
        zebutil::LogMsgLn("CPort::CancelJob - invalid JobType.");
        return kInternalError;
    }
}

DWORD CPort::CancelJobOf(JobHndlTp h)
{
    // Stays the answer when the registry does not run the callback for the id.
    DWORD result = kCannotCancel;
    Ports().UseId(h.object, [&](void* port) { result = static_cast<CPort*>(port)->CancelJob(h); });
    return result;
}
