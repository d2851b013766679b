#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/JobHndl.h"
#include "COMM/jobs/MessageSink.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"

#include <atomic>
#include <deque>
#include <memory>
#include <functional>
#include <memory>

class CAutoMode;
class CGlbMem;
class CJob;
class CPort;
class CProtocol;
class CSharedDeviceTable;
struct CommResTp;

// A queued job: its handle and the job, which the queue owns.
struct JobEntryTp {
    JobHndlTp hndl;
    std::unique_ptr<CJob> job;
};

// The link to one device over one port with one telegram protocol. Callers
// queue requests as jobs; the port thread takes them one at a time. A
// redirected connection has no port and forwards every request to a
// redirector connection. Lock order: port, connection, auto mode, job.
class ZEB_EXPORT CConnection {
public:
    static bool ConnValid(const CConnection* c);
    // Runs fn while c cannot go away; false when c is not a live connection.
    static bool UseIfValid(CConnection* c, const std::function<void()>& fn);
    // CommResTp::CancelJob of a connection's job: resolves the handle's object.
    static DWORD CancelJobOf(JobHndlTp h);
    // The table of shared device connections; the redirector installs its own.
    static void SetSharedDeviceTable(CSharedDeviceTable* table);

    virtual DWORD StartJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                           DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress,
                           bool jobFlag, CConnection* notify, WORD notifyId);
    DWORD StartJob(void* request, DWORD length, const char* fileName, CommResTp& res, DWORD timeout,
                   WndMsgTp* progress, int deviceAddress, int portAddress);
    // Blocks until the job ended; never on a port thread.
    DWORD DoJob(void* request, DWORD length, const char* fileName, CommResTp& res, DWORD timeout,
                WndMsgTp* progress, int deviceAddress, int portAddress);

    // The connection owns protocol from the call on. A second Init may only
    // set the addresses (same port and protocol); one that would replace
    // them gives 0x10003 and frees the protocol it was given.
    virtual DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress);
    DWORD Init(CPort* port, DWORD protocolId, int deviceAddress, int portAddress);
    // A redirected connection through a redirector connection.
    DWORD Init(CConnection* redir, DWORD protocolId, int deviceAddress, int portAddress);

    virtual bool CanBeDestroyed(DWORD& reason);
    virtual DWORD Destroy();
    virtual bool ConnIdle();
    virtual void SetActiveInformation(bool active, CGlbMem* info);

    DWORD CancelJob(JobHndlTp h);
    void CancelAllJobs();
    // Ends every queued job with code.
    void EndQueuedJobs(DWORD code);
    DWORD NrOfJobsWaiting();

    DWORD Lock();
    void Unlock();
    bool Locked();
    bool IsActive(CGlbMem** info);

    void GetAutoModeObject(CAutoMode*& m);
    DWORD ActivateAutoMode(CAutoMode* m, bool owns);
    DWORD DeactivateAutoMode(bool deleteIt);
    DWORD ShareDevice(int deviceId, CConnection* redir, bool publish);
    void SetDevTO(DWORD ms);

    void GetInfo(CPort*& port, CProtocol*& protocol, int& deviceAddress, int& portAddress);
    void GetInfo(CPort*& port);
    void GetInfo(CProtocol*& protocol);
    void GetInfo(int& protocolId);
    void GetInfo(int& deviceAddress, int& portAddress);

    DWORD ObjectId() const { return m_ObjectId; }

protected:
    CConnection();
    virtual ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    virtual CJob* CreateJob(bool jobFlag);
    bool GetFirstJobEntry(JobEntryTp& e);

    CConnection* m_pSharedWith = nullptr;
    CCriticalSection m_ConnCS;
    bool m_Locked = false;
    DWORD m_DevTO = 1000;
    std::unique_ptr<CProtocol> m_pProtocol;
    int m_DevAddr = 0;
    CPort* m_pPort = nullptr;
    int m_PortAddr = 0;
    std::deque<JobEntryTp> m_Jobs;
    CAutoMode* m_pAutoMode = nullptr;
    bool m_OwnsAutoMode = false;
    bool m_Active = false;
    CGlbMem* m_pActiveInfo = nullptr;
    CConnection* m_pRedirectedTo = nullptr;
    int m_RemoteProtocolId = -1;

    // Leaves the registry and the port; the port thread no longer uses this
    // connection afterwards.
    void LeavePort();

private:
    friend class CPort;
    friend class CAutoMode;

    // Bound to a port or a redirector; caller holds m_ConnCS.
    bool Initialised() const;

    // For the port thread: the auto mode's next request; true with one.
    bool NextAutoModeRequest(int& hold, CAutoMode*& am, CGlbMem*& request, CommResTp*& record);
    // Whether an auto mode of this connection keeps the port from closing.
    bool AutoModeBlocksClose();
    DWORD StartRedirectedJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                             DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress);
    DWORD CancelRedirectedJob(JobHndlTp h);

    DWORD m_ObjectId = 0;
    std::atomic<bool> m_LeftPort{false};
};
