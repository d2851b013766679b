#pragma once

#include "COMM/config/PropertyMap.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/CommTypes.h"
#include "COMM/jobs/JobHndl.h"
#include "COMM/ports/PortTypes.h"
#include "COMM/ports/WriteQueue.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/sync/Event.h"
#include "WVS/memory/GlbMem.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CAutoMode;
class CConnection;
class CJob;
class COverlapped;
class CRedirConnection;
class CStackCS;
struct CommResTp;

// The base of every port: one line, the connections sharing it and the port
// thread on which all I/O of the port happens. Callers queue work and wait on
// their completion records.
//
// A subclass that runs the thread must call Destroy() in its own destructor,
// before it closes its descriptor: the thread calls the subclass's operations,
// and Linux reuses descriptor numbers at once.
class ZEB_EXPORT CPort {
public:
    virtual ~CPort();
    CPort(const CPort&) = delete;
    CPort& operator=(const CPort&) = delete;

    // Parses the configuration (when given and none was parsed) and starts the thread.
    virtual DWORD Init(const char* config);
    virtual DWORD GetPropertyFlags(void* unused);
    virtual DWORD StartOpenJob(CommResTp& res, const char* cfg);
    virtual DWORD StartCloseJob(CommResTp& res);
    virtual DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int value) = 0;
    // Never blocks.
    virtual DWORD Rcv(void* buf, DWORD max, DWORD& got, int value) = 0;
    virtual void SetCharForRcvdEvent(int ch);
    virtual int CancelIO() = 0;
    virtual DWORD Flush(bool send, bool receive, int value) = 0;
    virtual DWORD IOCtl(WORD code, void* in, void* out, int value);
    // Milliseconds a job adds twice to its reply time-out.
    virtual DWORD MaxIdleTime() = 0;
    virtual DWORD Status(PortState& state, void* unused, int value);
    // The line's descriptor for an overlapped record; -1 when none.
    virtual int ConvertToHndl();
    virtual void SetBufferSizes(int send, int receive);
    virtual bool PortIdle();
    // Waits for the port event, the record's event (when given) or, with
    // dataReady given, data on the line; drains the write queue meanwhile.
    virtual DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady);
    // Bytes written to the line that its peer has not taken yet (a socket's
    // send queue); false when the line cannot tell.
    virtual bool UnsentOnLine(DWORD& bytes);
    // From now on the end of the peer's input (a half-close) leaves the line
    // open for what is still to be written to it; InputEnded tells that it came.
    // The line's peer is given up: its close drops what the line still
    // holds for it (a reset), rather than leaving it to the system to deliver.
    virtual void ResetLineOnClose() {}
    virtual void KeepLineAfterInputEnds() {}
    virtual bool InputEnded() { return false; }
    // Bytes the line's peer acknowledged since the line opened (grows
    // while it takes what was written); false when the line cannot tell.
    virtual bool AckedOnLine(uint64_t& bytes);

    static void ReleaseAPI();

    // A port by its class name ("tcp", "SysSerial", "CREDIRPORT", ...),
    // initialised with config; deleted again when Init fails.
    static DWORD CreateAndInitPort(const char* className, const char* config, CPort*& port);
    // A connection of the protocol's class, added to this port.
    DWORD CreateConn(int protocolId, int deviceAddress, int flushValue, CConnection*& conn);
    DWORD CreateRedirConn(CRedirConnection*& conn, short shareId, WORD shareKey, int portAddress);

    DWORD Open(const char* cfg);
    DWORD Close();
    void AddConn(CConnection* conn);

    DWORD CancelJob(JobHndlTp h);
    // CommResTp::CancelJob of an open or close job: resolves the handle's object.
    static DWORD CancelJobOf(JobHndlTp h);
    // Stops the port thread; bounded, but never gives up on a running thread.
    void Destroy();
    void TriggerPortEv(DWORD bits);

    bool IsInitialized() const { return m_PortState != PortNotInitialized; }
    bool IsOpen() const { return m_PortState == PortOpen; }
    bool LineBroken(DWORD& code);
    // True, with the code a new job ends with, when the port would never run
    // it: it closes, or it is not open and its line failed. A port that is
    // not open yet keeps jobs until it opens.
    bool RefusesJobs(DWORD& code);
    void PretendLineBroken(DWORD code);
    // The checks every Send and Rcv makes first: true, with the code to return,
    // when the port is not open, its line is broken, or there is nothing to move.
    bool TransferRefused(DWORD length, DWORD& count, DWORD& code);

    CJob* GetActJob();
    CEvent* GetPortEvent() { return &m_PortEvent; }
    CConnection* GetConnection();
    CConnection* GetActiveConnection();
    DWORD ObjectId() const { return m_ObjectId; }

    void FlushSendBuf(int value) { Flush(true, false, value); }
    void FlushRcvBuf(int value) { Flush(false, true, value); }

    // Echo removal (property flag 0x8); each returns res.
    DWORD SendPostProc(void* data, DWORD& len, DWORD res);
    DWORD RcvPostProc(void* data, DWORD& len, DWORD res);
    DWORD FlushPostProc(bool send, bool receive, DWORD res);

    DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady, DWORD& triggerFlags);

    void EnableLineClosedNotification(CConnection* conn, DWORD value);
    void SendLineClosedNotification(DWORD code);

    // The write queue of the line (see WriteQueued); records and the blocking
    // writes use it.
    CWriteQueue& WriteQueue() { return m_WriteQueue; }
    // The library clock's tick when the line last took a byte (0: never).
    DWORD LastWriteTick() const { return m_LastWriteTick; }
    // The port's own overlapped record, made on first use; jobs send with it.
    COverlapped* GetOv(bool recycle);
    // Drains the write queue until ov's bytes are out, the queue fails or the
    // thread is to terminate.
    void WaitForWrites(COverlapped* ov);
    // After a cancelled or timed-out job its answer may still be on its way:
    // drops input until the line has been quiet for its idle time, at most
    // ms. Does nothing when the last job ended otherwise.
    void AwaitQuietLine(DWORD ms, int value);

protected:
    CPort();

    // One step of states 2, 3 and 5; each blocks for a bounded time.
    virtual void Do_Opening() = 0;
    virtual void Do_WaitingForCall() = 0;
    virtual void Do_Closing() = 0;
    virtual void Do_DestroyPort() {}
    virtual void Do_Open_IdleProcessing();
    virtual void Do_InitOptAutoMode() {}
    virtual void Do_OptAutoMode(CStackCS& lock, DWORD& waitMs) { waitMs = 0; }
    virtual bool OptAutoModeActive() { return false; }
    // A queued write failed with the writer's error number; a subclass records its line code.
    virtual void WriteFailed(int err) {}
    // Writes what the line takes now (see CWriteQueue::Writer); a socket port
    // sends without raising a signal.
    virtual int WriteLine(int fd, const BYTE* data, size_t len, size_t& written);
    // The line reported a hang-up or an error (plat::WaitFdFlag bits) in a
    // wait; called once per line, on the waiting thread, without the port
    // lock. A subclass stores its line failure; the line is then only watched
    // for what a caller asks.
    virtual void LineHungUp(short conditions) {}

    // The open phases (states 2 and 3) of a subclass, under the port lock:
    // true when the step must end because the thread terminates or the open
    // was cancelled (the port then goes to closing).
    bool OpenPhaseInterrupted();
    // Ends an open phase; a failed one closes the line (state 1).
    void EndOpenPhase(DWORD result);
    // What a close step ends its job with: a cancelled open ends as cancelled.
    DWORD ClosingResult() { return std::exchange(m_OpenCancelled, false) ? comm::kJobCancelled : comm::kOk; }
    // The line is connected: the port becomes open (a socket port first
    // selects its events); the result of the open.
    virtual DWORD LineOpened();
    virtual void CloseLine() {}
    // A cancelled open gives up what its phase holds.
    virtual void OpenPhaseCancelled() {}

    // Calls fn for each connection; the caller holds the port lock. fn runs
    // with the connection's lock held, so its auto mode stays attached meanwhile.
    void ForEachConnection(const std::function<void(CConnection&)>& fn);

    void SetJobStatus(DWORD code, JobHndlTp* h);
    void SetJobEndRes(DWORD res);
    int CancelIO(int handle);
    DWORD WriteFileBlocking(int handle, const void* data, DWORD len, DWORD ms);

    // The helper behind a subclass's Send: writes what the kernel takes now
    // and queues the rest in order. With a record: 0xA0002 while bytes wait,
    // the record completing when its last byte is written. Without one: waits
    // for its own bytes. 0 with sent == len when all went at once.
    DWORD WriteQueued(const void* data, DWORD len, DWORD& sent, COverlapped* ov);

    // The line's descriptor, -1 while closed. Set and cleared by the subclass
    // on the port thread or before the thread runs; bytes still queued for a
    // line that closes are dropped (their records complete as aborted).
    void SetLineDescriptor(int fd);
    int LineDescriptor() const { return m_LineFd; }
    // What the last wait that reported data found on the line (plat::WaitFdFlag).
    short LineReadyFound() const { return m_LineReady; }

    void SetState(PortState state) { m_PortState = state; }
    PortState GetState() const { return PortState(m_PortState.load()); }
    DWORD TriggerFlags() const { return m_TriggerFlags.load(); }
    void ClearTriggerBits(DWORD bits) { m_TriggerFlags &= ~bits; }

    CCriticalSection m_PortCS;
    CPropertyMap m_Properties;
    std::atomic<DWORD> m_PropertyFlags{0};
    std::atomic<int> m_RcvEventChar{3};
    std::atomic<DWORD> m_BrokenEC{0};
    std::atomic<DWORD> m_PretendedEC{0};

private:
    friend class CConnection;
    struct Work;

    void PortThread();
    void Do_Open();
    bool FindWork(Work& work);
    void RunWork(CStackCS& lock, Work& work);
    void IdleWait(CStackCS& lock);
    // Ends the queued jobs of a port that is no longer open: with its line
    // failure, or otherwise (0: none then).
    void EndQueuedJobs(DWORD otherwise);
    void RemoveConn(CConnection* conn);
    // Whether the port thread is now serving conn or running a request of am.
    bool Serving(CConnection* conn, CAutoMode* am);
    void SetServing(CConnection* conn, CAutoMode* am);

    DWORD m_ObjectId = 0;
    std::unique_ptr<COverlapped> m_pOv;
    JobHndlTp m_ActJobHndl;
    std::unique_ptr<CJob> m_ActJob;
    CommResTp* m_pJobRes = nullptr;
    std::vector<CConnection*> m_Connections;
    size_t m_LastServed = 0;
    CEvent m_PortEvent{false, false};
    std::atomic<DWORD> m_TriggerFlags{0};
    std::atomic<int> m_PortState{PortNotInitialized};
    std::thread m_Thread;
    CEvent m_ThreadEnded{false, true};
    std::atomic<int> m_LineFd{-1};
    std::atomic<bool> m_HangupSeen{false};
    std::atomic<short> m_LineReady{0};
    std::atomic<bool> m_QuietNeeded{false};
    CWriteQueue m_WriteQueue;
    std::atomic<DWORD> m_LastWriteTick{0};

    std::mutex m_EchoLock;
    CGlbMem m_OutputCopy;

    CConnection* m_pLineClosedConn = nullptr;
    DWORD m_LineClosedValue = 0;
    bool m_LineClosedSent = false;
    bool m_OpenCancelled = false;  // port lock

    // What the port thread serves right now; a leaf lock, so a connection
    // that goes away can wait for it without holding any other lock.
    std::mutex m_ServingLock;
    std::condition_variable m_ServingDone;
    CConnection* m_pServingConn = nullptr;
    CAutoMode* m_pServingAutoMode = nullptr;
};
