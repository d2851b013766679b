/*
 * Queues requests as jobs for a port thread, or passes them to a redirector connection when there
 * is no port. StartJob fills the caller's record and appends a job; GetFirstJobEntry moves the
 * oldest one out, and from then on cancelling goes through the port. Init binds a connection to a
 * port with a protocol, or to a redirector, and must come before the first job. m_ConnCS guards
 * the queue and the bindings, while a registry shared by the connections tells which of them still
 * exist. Teardown leaves the registry and the port first, then ends the queued jobs and frees the
 * protocol.
 */
#include "COMM/connections/Connection.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/LiveRegistry.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/jobs/Job.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/Protocol.h"
#include "COMM/seams/RedirLink.h"
#include "COMM/seams/SharedDeviceTable.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <atomic>
#include <memory>
#include <new>

using namespace comm;

namespace {

constexpr int kPortBufferSize = 4200;

// Every live connection (the design's m_ConnectionsCreated), with its own lock.
LiveRegistry& Connections()
{
    static LiveRegistry registry;
    return registry;
}

// m_DevConnsSharedGlb: empty until the redirector installs its table.
std::atomic<CSharedDeviceTable*> g_sharedDevices{nullptr};

// Null for a connection that is not a redirector link.
CRedirLink* AsRedirLink(CConnection* c) { return dynamic_cast<CRedirLink*>(c); }

}  // namespace

bool CConnection::ConnValid(const CConnection* c) { return Connections().Contains(c); }

bool CConnection::UseIfValid(CConnection* c, const std::function<void()>& fn)
{
    return Connections().Use(c, fn);
}

void CConnection::SetSharedDeviceTable(CSharedDeviceTable* table) { g_sharedDevices = table; }

// The id goes into the handles that StartJob makes, and CancelJobOf finds the connection by it.
CConnection::CConnection() { m_ObjectId = Connections().Add(this); }

void CConnection::LeavePort()
{
    // Destroy and the destructor both come here; the exchange lets only the first call do the
    // work.
    if (m_LeftPort.exchange(true))
        return;
    // Leave the registry first: no caller can reach this object afterwards.
    Connections().Remove(this, m_ObjectId);
    // Then the port, without holding the own lock: a job of this connection
    // that the port thread runs now is cancelled and has ended on return.
    CPort* port = nullptr;
    GetInfo(port);
    if (port)
        port->RemoveConn(this);
}

CConnection::~CConnection()
{
    LeavePort();
    // Done after leaving the port, so that no job is taken while the others are ended.
    CancelAllJobs();
    CConnection* sharedWith = nullptr;
    {
        CStackCS lock(m_ConnCS);
        m_pProtocol.reset();
        if (m_OwnsAutoMode)
            delete m_pAutoMode;
        m_pAutoMode = nullptr;
        // Copied under the lock because it is used below after the release.
        sharedWith = m_pSharedWith;
    }
    // Other connections and the shared table are called without our lock.
    if (CSharedDeviceTable* table = g_sharedDevices)
        table->RemoveConn(this);
    UseIfValid(sharedWith, [&] {
        if (CRedirLink* link = AsRedirLink(sharedWith))
            link->UnregisterSharedDevice(this);
    });
}

DWORD CConnection::Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress)
{
    {
        CStackCS lock(m_ConnCS);
        // The protocol is ours from here on, also when refused.
        const bool held = protocol && protocol == m_pProtocol.get();
        // Frees a refused protocol on return; one already held by m_pProtocol is left out, or it
        // would be freed twice.
        std::unique_ptr<CProtocol> given(held ? nullptr : protocol);
        if (!port)
            return kWrongState;
        // A running job may use the protocol we hold: it is never replaced.
        // Calling again with the same port and protocol only sets the addresses.
        if (Initialised() && (!held || port != m_pPort))
            return kUnknownPortClass;
        m_pPort = port;
        if (!held)
            m_pProtocol = std::move(given);
        m_DevAddr = deviceAddress;
        m_PortAddr = portAddress;
    }
    // The port's lock comes before ours, so this waits until ours is released.
    port->SetBufferSizes(kPortBufferSize, kPortBufferSize);
    return kOk;
}

DWORD CConnection::Init(CPort* port, DWORD protocolId, int deviceAddress, int portAddress)
{
    if (!port)
        return kWrongState;
    CProtocol* protocol = nullptr;
    if (DWORD err = CProtocol::ConstructProtocol(int(protocolId), port, protocol))
        return err;
    // Passes ownership on, so a refusal there also frees the protocol built here.
    return Init(port, protocol, deviceAddress, portAddress);
}

DWORD CConnection::Init(CConnection* redir, DWORD protocolId, int deviceAddress, int portAddress)
{
    CRedirLink* link = AsRedirLink(redir);
    // Both the protocol id and the device address must be non-zero and fit 16 bits: 65535 passes,
    // 65536 does not.
    if (!link || protocolId == 0 || protocolId > 0xFFFF || deviceAddress < 1 || deviceAddress > 0xFFFF) {
        zebutil::LogMsgLn(1, "CConnection::Init - Invalid parameter to init redirected conn.");
        return kInvalidArgument;
    }
    if (!link->DataTransferStarted()) {
        zebutil::LogMsgLn(1, "CConnection::Init - Transfer not started on RedirConn");
        return kWrongState;
    }
    CStackCS lock(m_ConnCS);
    if (Initialised())
        return kUnknownPortClass;
    m_DevAddr = deviceAddress;
    m_PortAddr = portAddress;
    m_pRedirectedTo = redir;
    m_RemoteProtocolId = int(protocolId);
    return kOk;
}

bool CConnection::Initialised() const { return m_pPort || m_pRedirectedTo; }

CJob* CConnection::CreateJob(bool jobFlag) { return new (std::nothrow) CJob(jobFlag); }

bool CConnection::CanBeDestroyed(DWORD& reason)
{
    reason = kOk;
    return true;
}

DWORD CConnection::Destroy()
{
    DWORD reason = kOk;
    if (!CanBeDestroyed(reason))
        return reason;
    LeavePort();  // before a derived class's part is gone
    delete this;
    return kOk;
}

DWORD CConnection::StartJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                            DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress)
{
    return StartJob(request, length, fileName, res, timeout, progress, deviceAddress, portAddress, false,
                    nullptr, 0);
}

DWORD CConnection::StartJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                            DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress,
                            bool jobFlag, CConnection* notify, WORD notifyId)
{
    CStackCS lock(m_ConnCS);
    // Only an auto mode with an optimisation method bars jobs, and only until it stops: after
    // DisableTransfer the method is still set, but the state kStopped lets them through.
    if (m_pAutoMode && m_pAutoMode->GetOptimizationMethod() != 0) {
        DWORD reason = 0;
        if (!m_pAutoMode->CanBeDestroyed(reason)) {
            res.SetEndResult(kAutoModeRunning);
            return kAutoModeRunning;
        }
    }
    if (m_pRedirectedTo) {
        lock.Unlock();  // the redirector connection is called without our lock
        return StartRedirectedJob(request, length, fileName, res, timeout, progress, deviceAddress,
                                  portAddress);
    }
    if (!m_pPort) {
        zebutil::LogMsgLn(1, "CConnection::StartJob - Connection not initialized");
        res.SetEndResult(kWrongState);  // every start ends with a set event
        return kWrongState;
    }
    if (DWORD code = 0; m_pPort->RefusesJobs(code)) {
        // Nothing would ever run it; the port thread ends what slips in meanwhile.
        res.SetEndResult(code);
        return code;
    }

    const JobHndlTp handle(m_ObjectId, JobHndlTp::kConnection);
    res.SetJobHndl(handle);
    std::unique_ptr<CJob> job(CreateJob(jobFlag));
    DWORD code = job ? job->SetRequest(request, length, fileName, &res, timeout, progress, deviceAddress,
                                       portAddress)
                     : kOutOfMemory;
    if (code == kOk) {
        job->SetNotifyTarget(notify, notifyId);
        // m_ConnCS is held from here until the job is queued, so the port cannot take and end it
        // earlier; otherwise kStatusBusy could overwrite the real result.
        res.m_EndResult = kStatusBusy;
        res.SetCallerWord(kStatusBusy);
        try {
            m_Jobs.push_back({handle, std::move(job)});
        } catch (const std::bad_alloc&) {
            // The job is already destroyed with the temporary entry; the record belongs to the
            // caller and gets the error below.
            code = kOutOfMemory;
        }
    }
    if (code != kOk) {
        res.SetEndResult(code);
        return code;
    }
    // Only the step from empty to one job wakes the port; a job that joins others adds no trigger.
    if (m_Jobs.size() == 1)
        m_pPort->TriggerPortEv(0);
    return kOk;
}

DWORD CConnection::StartRedirectedJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                                      DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress)
{
    CConnection* redir = nullptr;
    int remoteProtocol = -1;
    {
        CStackCS lock(m_ConnCS);
        redir = m_pRedirectedTo;
        remoteProtocol = m_RemoteProtocolId;
        // -1 stands for the address set by Init.
        if (deviceAddress == -1)
            deviceAddress = m_DevAddr;
        if (portAddress == -1)
            portAddress = m_PortAddr;
    }
    DWORD code = kInvalidArgument;
    // This test gives the log message but no protection: the connection may still vanish before
    // UseIfValid, which checks again and holds it during the call.
    if (!ConnValid(redir)) {
        zebutil::LogMsgLn(1, "CConnection::StartJob - RedirConnection not valid!");
    } else if (deviceAddress > 0xFFFF) {
        zebutil::LogMsgLn(1, "CConnection::StartJob - sizeof(DevAddr) > 16 Bit!");
    } else {
        const bool valid = UseIfValid(redir, [&] {
            code = AsRedirLink(redir)->StartPTDevJob(request, length, fileName, res, timeout, progress,
                                                     remoteProtocol, deviceAddress, portAddress);
        });
        if (!valid)
            code = kInvalidArgument;
    }
    // A failed start must also end the record, or a caller waiting on it would not wake.
    if (code != kOk)
        res.SetEndResult(code);
    return code;
}

DWORD CConnection::DoJob(void* request, DWORD length, const char* fileName, CommResTp& res, DWORD timeout,
                         WndMsgTp* progress, int deviceAddress, int portAddress)
{
    return res.StartAndWait(
        [&] { return StartJob(request, length, fileName, res, timeout, progress, deviceAddress, portAddress); });
}

DWORD CConnection::CancelJobOf(JobHndlTp h)
{
    // Stands when no live connection has the handle's id, as after the connection was deleted.
    DWORD result = kCannotCancel;
    Connections().UseId(h.object, [&](void* object) {
        auto* conn = static_cast<CConnection*>(object);
        if (h.type == JobHndlTp::kRemoteCall) {
            CRedirLink* link = AsRedirLink(conn);
            result = link ? link->CancelRPC(h) : kCannotCancel;
        } else {
            result = conn->CancelJob(h);
        }
    });
    return result;
}

DWORD CConnection::CancelJob(JobHndlTp h)
{
    if (h.object != m_ObjectId || (h.type != JobHndlTp::kConnection && h.type != JobHndlTp::kRedirected))
        return kInvalidArgument;
    if (h.type == JobHndlTp::kRedirected)
        return CancelRedirectedJob(h);

    CPort* port = nullptr;
    {
        CStackCS lock(m_ConnCS);
        for (auto it = m_Jobs.begin(); it != m_Jobs.end(); ++it) {
            if (it->hndl == h) {
                // The record is reached through the job, which erase destroys, so it is ended
                // first.
                it->job->GetRecord()->SetEndResult(kJobCancelled);
                m_Jobs.erase(it);
                return kOk;
            }
        }
        port = m_pPort;
    }
    // Not queued: the port may run it. The port's lock comes before ours, so
    // ours is released first.
    return port ? port->CancelJob(h) : kCannotCancel;
}

DWORD CConnection::CancelRedirectedJob(JobHndlTp h)
{
    CConnection* redir = nullptr;
    {
        CStackCS lock(m_ConnCS);
        redir = m_pRedirectedTo;
    }
    // The redirector connection is called without our lock.
    DWORD result = kCannotCancel;
    UseIfValid(redir, [&] {
        // The remote call is addressed by the redirector's own object id, so object and type
        // change and the rest of the handle is kept.
        JobHndlTp rpc = h;
        rpc.object = redir->ObjectId();
        rpc.type = JobHndlTp::kRemoteCall;
        if (CRedirLink* link = AsRedirLink(redir))
            result = link->CancelRPC(rpc);
    });
    return result;
}

void CConnection::CancelAllJobs() { EndQueuedJobs(kJobCancelled); }

void CConnection::EndQueuedJobs(DWORD code)
{
    // Swapping empties the queue in one step; the records are then ended without our lock, and the
    // jobs are freed on return.
    std::deque<JobEntryTp> ended;
    {
        CStackCS lock(m_ConnCS);
        ended.swap(m_Jobs);
    }
    for (JobEntryTp& e : ended)
        e.job->GetRecord()->SetEndResult(code);
}

bool CConnection::GetFirstJobEntry(JobEntryTp& e)
{
    CStackCS lock(m_ConnCS);
    if (m_Jobs.empty()) {
        // Drops whatever job e still held, so the caller cannot mistake it for a new one.
        e = JobEntryTp();
        return false;
    }
    // Ownership moves to the caller; CancelJob no longer finds the job in m_Jobs and turns to the
    // port.
    e = std::move(m_Jobs.front());
    m_Jobs.pop_front();
    return true;
}

DWORD CConnection::NrOfJobsWaiting()
{
    CStackCS lock(m_ConnCS);
    return DWORD(m_Jobs.size());
}

bool CConnection::ConnIdle()
{
    CStackCS lock(m_ConnCS);
    if (m_Locked || !m_Jobs.empty())
        return false;
    // -1 is CAutoMode::kStopped; an enabled or running auto mode keeps the connection from being
    // idle.
    return !m_pAutoMode || m_pAutoMode->GetState() == -1;
}

// A mark, not a mutex: it does not wait, a second Lock is refused even from the same caller, and
// Unlock checks no owner. StartJob does not look at it.
DWORD CConnection::Lock()
{
    CStackCS lock(m_ConnCS);
    if (m_Locked)
        return kConnectionLocked;
    m_Locked = true;
    return kOk;
}

void CConnection::Unlock()
{
    CStackCS lock(m_ConnCS);
    m_Locked = false;
}

bool CConnection::Locked()
{
    CStackCS lock(m_ConnCS);
    return m_Locked;
}

void CConnection::SetActiveInformation(bool active, CGlbMem* info)
{
    CStackCS lock(m_ConnCS);
    m_Active = active;
    // Only the pointer is kept and IsActive hands it out again, so the memory must live as long as
    // it is set here.
    m_pActiveInfo = info;
}

bool CConnection::IsActive(CGlbMem** info)
{
    CStackCS lock(m_ConnCS);
    if (info)
        *info = m_pActiveInfo;
    return m_Active;
}

void CConnection::SetDevTO(DWORD ms)
{
    CStackCS lock(m_ConnCS);
    m_DevTO = ms;
}

// Reads all four under one lock, so they belong together even if Init sets new addresses
// meanwhile. The protocol stays owned by the connection.
void CConnection::GetInfo(CPort*& port, CProtocol*& protocol, int& deviceAddress, int& portAddress)
{
    CStackCS lock(m_ConnCS);
    port = m_pPort;
    protocol = m_pProtocol.get();
    deviceAddress = m_DevAddr;
    portAddress = m_PortAddr;
}

void CConnection::GetInfo(CPort*& port)
{
    CStackCS lock(m_ConnCS);
    port = m_pPort;
}

void CConnection::GetInfo(CProtocol*& protocol)
{
    CStackCS lock(m_ConnCS);
    protocol = m_pProtocol.get();
}

void CConnection::GetInfo(int& protocolId)
{
    CStackCS lock(m_ConnCS);
    // A redirected connection has no protocol object and reports the remote id; before Init that
    // is -1.
    if (m_pProtocol)
        m_pProtocol->GetInfo(protocolId);
    else
        protocolId = m_RemoteProtocolId;
}

void CConnection::GetInfo(int& deviceAddress, int& portAddress)
{
    CStackCS lock(m_ConnCS);
    deviceAddress = m_DevAddr;
    portAddress = m_PortAddr;
}

DWORD CConnection::ShareDevice(int deviceId, CConnection* redir, bool publish)
{
    {
        CStackCS lock(m_ConnCS);
        m_pSharedWith = redir;
    }
    UseIfValid(redir, [&] {
        if (CRedirLink* link = AsRedirLink(redir))
            link->RegisterSharedDevice(this, deviceId);
    });
    if (CSharedDeviceTable* table = g_sharedDevices) {
        // Taken out before adding, so sharing again under another id does not leave the old entry;
        // with publish false it is only taken out.
        table->RemoveConn(this);
        if (publish) {
            int protocolId = -1;
            GetInfo(protocolId);
            table->Add(protocolId, deviceId, this);
        }
    }
    return kOk;
}
