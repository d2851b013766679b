/*
 * Connects to the communication server, has it wait for calls on the chosen modem lines and
 * answers the requests that arrive. StartSrv opens the port, creates the connection, asks for the
 * waits and shares the application before it starts the request thread. That thread takes requests
 * from the connection and passes them to the hand-over, whose pending work is served by the thread
 * that waits for its end. StopSrv ends the request thread first, then gives up the share, the
 * waits, the connection and the port. Both threads use m_pConn, and while it is set StartSrv
 * refuses to start again.
 */
#include "KORPROJECT/remote/RedirSrvProxy.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "KORPROJECT/remote/RequestHandOver.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/sync/ReadableWithin.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <chrono>
#include <span>

namespace remote {

namespace {

constexpr const char* kServerAddress = "127.0.0.1";  // the communication server on this PC
constexpr uint32_t kLineNameSize = 512;
constexpr BYTE kForceRevoke = 1;                     // the proxy goes: the wait goes with it

std::string DeviceKey(size_t n) { return "Device" + std::to_string(n); }

}  // namespace

RedirSrvProxy::RedirSrvProxy(RequestHandOver& handOver, RedirProxyWaits waits)
    : m_HandOver(handOver), m_Waits(waits)
{
    LoadPortList();
}

RedirSrvProxy::~RedirSrvProxy()
{
    m_Running = false;
    m_RequestEvent.SetEvent();
    if (m_Thread.joinable()) {
        // Waits without a limit: the thread uses this object's members, and destroying a
        // std::thread that is still joinable would terminate the program.
        WaitForThreadEnd(INFINITE);
        m_Thread.join();
    }
    CloseConnection();
    m_pPort.reset();
    SavePortList();
}

void RedirSrvProxy::LoadPortList()
{
    m_PortList.clear();
    // Reading stops at the first key without an entry, so the numbers must have no gap: with
    // Device0 and Device2 only Device0 is loaded.
    for (size_t n = 0;; ++n) {
        char line[kLineNameSize];
        plat::GetPrivateProfileString(kSection, DeviceKey(n), kEndMarker, line, sizeof line, kProfileFile);
        if (std::string(line) == kEndMarker)
            break;
        m_PortList.push_back(std::make_unique<WaitingPort>(WaitingPort{"TAPI", line, 0}));
    }
}

void RedirSrvProxy::SavePortList() const
{
    plat::DeletePrivateProfileSection(kSection, kProfileFile);
    for (size_t n = 0; n < m_PortList.size(); ++n)
        plat::WritePrivateProfileString(m_PortList[n]->portType, DeviceKey(n), m_PortList[n]->lineName, kProfileFile);
}

// Builds the choice from the modems present now, checked when their name is in the port list. A
// listed line whose modem is gone gets no item, so TakeChoice drops it.
RedirSrvProxy::ItemCollection RedirSrvProxy::MakeItems() const
{
    ItemCollection items;
    CTAPIPort::InitTAPIApp();  // the modem list is read on first use
    const DWORD count = CTAPIPort::GetNrOfDevs();
    for (DWORD n = 0; n < count; ++n) {
        std::string name;
        CTAPIPort::GetDeviceName(n, name);
        int checked = 0;
        for (const auto& port : m_PortList)
            if (port->lineName == name)
                checked = 1;
        items.push_back(Item{name, checked});
    }
    return items;
}

// Replaces the whole list. The waits are requested in WaitForCalls, so a new choice takes effect
// with the next StartSrv.
void RedirSrvProxy::TakeChoice(const ItemCollection& items)
{
    m_PortList.clear();
    for (const Item& item : items)
        if (item.checked)
            m_PortList.push_back(std::make_unique<WaitingPort>(WaitingPort{"TAPI", item.lineName, 0}));
}

// Gives the job's own result when it ends in time, kJobCancelled when the stop descriptor ends the
// wait, else kReplyTimeout. The wait after a cancel is bounded too, so with jobMs 5000 the two
// waits take up to about 10 seconds.
DWORD RedirSrvProxy::WaitForJob()
{
    CEvent* const job[] = {&m_JobEvent};
    plat::WaitFd stop{m_StopFd};
    const uint32_t ended = plat::WaitForAny(job, std::span<plat::WaitFd>(&stop, 1), m_Waits.jobMs);
    if (ended == WAIT_OBJECT_0)
        return m_JobRes.m_EndResult;
    // The record is ours again only once the cancelled job has ended.
    m_JobRes.CancelJob();
    m_JobEvent.Wait(m_Waits.jobMs);
    return ended == WAIT_OBJECT_0 + 1 ? comm::kJobCancelled : comm::kReplyTimeout;
}

DWORD RedirSrvProxy::StartSrv(std::string& detail)
{
    if (m_pConn)
        return zebutil::kErrWrongState;  // serving already: the port and its connection stay
    // Reset before the job starts: a signal left from an earlier job would end WaitForJob at once,
    // with a result that is not this job's.
    m_JobEvent.ResetEvent();
    m_JobRes.Recycle();
    // Started here first, so that a stop ends the wait for it; Init finds it then.
    DWORD result = StartCommServer(m_StopFd);
    if (result != comm::kOk) {
        zebutil::TrcEC(result);
        return result;
    }
    m_pPort = std::make_unique<CRedirPort>();
    result = m_pPort->Init("");
    if (result == comm::kOk)
        result = m_pPort->StartOpenJob(m_JobRes, kServerAddress);
    zebutil::TrcEC(result);
    if (result != comm::kOk) {
        m_pPort.reset();
        return result;
    }
    // No box: under automation nobody could close it; the caller reports detail.
    if ((result = WaitForJob()) != comm::kOk) {
        zebutil::TrcEC(result);
        detail += kNoServer;
        detail += "\n";
        m_pPort.reset();
        return result;
    }

    CRedirConnection* conn = nullptr;
    result = m_pPort->CreateRedirConn(conn, 0, 0, -1);
    // Stored before the data transfer starts, so that CloseConnection finds the connection if a
    // later step fails.
    if (result == comm::kOk)
        m_pConn = conn;
    if (result == comm::kOk)
        result = conn->StartDataTransfer();
    zebutil::TrcEC(result);
    if (result == comm::kOk) {
        const DWORD calls = WaitForCalls(detail);
        zebutil::TrcEC(calls);
        // Only a stop ends the start here. Lines that could not be opened are reported in
        // `detail`, and the application is shared all the same.
        result = calls == comm::kJobCancelled ? calls : conn->ShareApp(kShareId, 0, &m_RequestEvent);
        zebutil::TrcEC(result);
    }
    if (result != comm::kOk) {
        CloseConnection();
        m_pPort.reset();
        return result;
    }
    // Set before the thread is created, since its loop would otherwise end at once.
    m_Running = true;
    if (!m_Thread.joinable()) {
        m_ThreadEnded.ResetEvent();
        m_Thread = std::thread([this] { RequestThreadProc(); });
    }
    return comm::kOk;
}

// A line that fails does not keep the next ones from being tried. If the second of three fails,
// the third is still asked for, and the second's code is returned with its text in `detail`.
DWORD RedirSrvProxy::WaitForCalls(std::string& detail)
{
    CRedirConnection* conn = m_pConn;
    DWORD last = comm::kOk;
    for (const auto& port : m_PortList) {
        const std::string line = "LineName=\"" + port->lineName + "\"";
        zebutil::LogMsgLn("%s", line.c_str());
        if (plat::ReadableWithin(m_StopFd, m_Waits.lineMs))  // the server's pace
            return comm::kJobCancelled;
        const DWORD result = conn->RedirSrv_WaitForCall(port->portType.c_str(), line.c_str(), port->waitId);
        if (result != comm::kOk) {
            last = result;
            detail += zebutil::GetErrText(result, zebutil::LangDefault) + "\n(" + line + ")\n";
        }
    }
    return last;
}

// Returns WAIT_OBJECT_0 once the request thread has ended. If it does not end within threadMs, the
// connection and port are kept because the thread may still use them, and a later call can finish
// the stop.
DWORD RedirSrvProxy::StopSrv()
{
    // The request thread ends first, so it never uses a connection that goes.
    m_Running = false;
    m_RequestEvent.SetEvent();
    DWORD ended = WAIT_OBJECT_0;
    if (m_Thread.joinable()) {
        ended = WaitForThreadEnd(m_Waits.threadMs);
        if (ended == WAIT_OBJECT_0)
            m_Thread.join();
    }
    if (CRedirConnection* conn = m_pConn) {
        zebutil::TrcEC(conn->RevokeShare(nullptr, 0));
        for (const auto& port : m_PortList) {
            const DWORD result = conn->RedirSrv_RevokeWait(port->waitId, kForceRevoke);
            zebutil::TrcEC(result);
            if (result != comm::kOk)
                break;
        }
    }
    if (ended == WAIT_OBJECT_0)
        CloseConnection();
    else if (CRedirConnection* conn = m_pConn)
        conn->StopDataTransfer();  // the connection stays until the thread has ended
    if (m_pPort && ended == WAIT_OBJECT_0) {
        m_JobEvent.ResetEvent();
        m_JobRes.Recycle();
        if (m_pPort->StartCloseJob(m_JobRes) == comm::kOk)
            zebutil::TrcEC(WaitForJob());
        m_pPort.reset();
    }
    return ended;
}

void RedirSrvProxy::CloseConnection()
{
    // Taking the pointer and clearing it in one step means a second call finds null and cannot
    // destroy the connection again.
    CRedirConnection* conn = m_pConn.exchange(nullptr);
    if (!conn)
        return;
    conn->StopDataTransfer();
    DWORD reason = 0;
    if (conn->CanBeDestroyed(reason))
        conn->Destroy();  // else the port deletes it with itself
}

// Serves handed-over requests while it waits. The request thread may be inside Dispatch with a
// request that this thread has to serve; a plain wait would then hold up both.
DWORD RedirSrvProxy::WaitForThreadEnd(uint32_t ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        uint32_t left = INFINITE;
        if (ms != INFINITE) {
            const auto now = std::chrono::steady_clock::now();
            // Rounded up, so that a remainder of 0.4 ms waits 1 ms instead of ending early with 0.
            left = now >= end ? 0 : uint32_t(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
        }
        const DWORD woke = plat::WaitForAny({&m_ThreadEnded, &m_HandOver.PendingEvent()}, left);
        if (woke != WAIT_OBJECT_0 + 1)
            return woke;
        m_HandOver.ServePending();
    }
}

// Wakes for a request or after aliveMs, and reports the alive state in both cases. m_Running is
// tested again after the wait because a stop clears it first and then signals the same event.
void RedirSrvProxy::RequestThreadProc()
{
    while (m_Running) {
        const DWORD woke = m_RequestEvent.Wait(m_Waits.aliveMs);
        if (!m_Running)
            break;
        // One signal may stand for several requests.
        if (woke == WAIT_OBJECT_0)
            while (m_Running && ProcessNextRequest()) {
            }
        if (CRedirConnection* conn = m_pConn)
            zebutil::TrcEC(conn->RedirSrv_ReportAliveState());
    }
    // Signalled last, after the final use of the connection and the hand-over, as the waiting
    // thread goes on to take them down.
    m_ThreadEnded.SetEvent();
}

// True means that a request was answered and another may be waiting; false ends the caller's loop,
// when there is no connection or no request to take.
bool RedirSrvProxy::ProcessNextRequest()
{
    CRedirConnection* conn = m_pConn;
    if (!conn)
        return false;
    WORD id = 0;
    std::unique_ptr<CGlbMem> request;
    if (conn->GetRequestToProcess(id, request) != comm::kOk || id == 0)
        return false;
    if (!request)
        request = std::make_unique<CGlbMem>();  // a request without data: the dispatcher refuses it
    auto reply = std::make_unique<CGlbMem>();
    const DWORD result = m_HandOver.Dispatch(*request, *reply);
    request.reset();
    zebutil::TrcEC(conn->SendReply(id, result, std::move(reply)));
    return true;
}

}  // namespace remote
