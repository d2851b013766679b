// The port thread: initialisation, the base open and close jobs, the state
// loop and the scheduler that serves the connections of an open port.
#include "COMM/ports/Port.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/jobs/Job.h"
#include "PLATFORM/sync/GuiWait.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <cstdlib>
#include <system_error>

using namespace comm;

namespace {

// A key's value read as a decimal number other than 0.
bool FlagSet(const CPropertyMap& map, const char* key)
{
    const std::string value = map.Get(key);
    // Text without a leading number reads as 0, so "yes" leaves the flag off while "1" or "-1"
    // sets it.
    return !value.empty() && std::strtol(value.c_str(), nullptr, 10) != 0;
}

}  // namespace

// What one pass of the scheduler found to do.
struct CPort::Work {
    // Stays null until FindWork has found something; this is how its loop knows when to stop.
    CConnection* conn = nullptr;
    CAutoMode* autoMode = nullptr;  // set for an auto mode's request
    CGlbMem* request = nullptr;
    CommResTp* record = nullptr;
    JobEntryTp entry;               // set for a queued job
};

DWORD CPort::Init(const char* config)
{
    if (m_PortState != PortNotInitialized)
        return kPortAlreadyInitialized;
    // Properties that are already there win; config is parsed only into an empty map.
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    if (FlagSet(m_Properties, "OutputCopiedToInput"))
        m_PropertyFlags |= kPropEchoRemoval;
    if (FlagSet(m_Properties, "ASCIIConversionNeeded"))
        m_PropertyFlags |= kPropAsciiConversion;

    CStackCS lock(m_PortCS);
    // Events and trigger bits are reset before the thread starts, so it cannot act on leftovers or
    // lose a trigger set after its start.
    m_PortEvent.ResetEvent();
    m_TriggerFlags = 0;
    m_ThreadEnded.ResetEvent();
    try {
        m_Thread = std::thread([this] { PortThread(); });
    } catch (const std::system_error&) {
        zebutil::LogMsgLn("CPort::Init - Failed to create thread");
        // The state is still PortNotInitialized here, so Init may be called again.
        return kThreadNotCreated;
    }
    // The thread may already have made its first pass. That does no harm, as both the old and the
    // new state lead to its default branch.
    m_PortState = PortClosed;
    return kOk;
}

DWORD CPort::Open(const char* cfg)
{
    // Event and record live on this stack while the port keeps a pointer to the record, so the
    // call has to see the job's end before it returns.
    CEvent event(false, false);
    CommResTp res(&event);
    DWORD result = StartOpenJob(res, cfg);
    if (result != kOk)
        return result;
    // A modem's dial takes its time: the user interface stays painted
    // meanwhile. A wait given up there (the program ends) cancels the dial.
    if (plat::WaitServingGui(event, {}, false))
        return res.m_EndResult;
    // Cancelling only asks for the end; the wait below is still needed because the port goes on
    // using the record until then.
    res.CancelJob();
    if (event.Wait(INFINITE) != WAIT_OBJECT_0) {
        zebutil::LogMsgLn("CPort::Open - WFSO failed.");
        return kInternalError;
    }
    return res.m_EndResult;
}

DWORD CPort::Close()
{
    CEvent event(false, false);
    CommResTp res(&event);
    DWORD result = StartCloseJob(res);
    if (result != kOk)
        return result;
    if (event.Wait(INFINITE) != WAIT_OBJECT_0) {
        zebutil::LogMsgLn("CPort::Close - WFSO failed.");
        return kInternalError;
    }
    return res.m_EndResult;
}

DWORD CPort::StartOpenJob(CommResTp& res, const char* cfg)
{
    CStackCS lock(m_PortCS);
    // A port has one job at a time. The second caller's record ends at once and the running job is
    // left untouched.
    if (m_pJobRes) {
        res.SetEndResult(kJobPending);
        return kJobPending;
    }
    m_pJobRes = &res;
    JobHndlTp handle(m_ObjectId, JobHndlTp::kPortOpen);
    SetJobStatus(kStatusNone, &handle);

    DWORD error = kOk;
    switch (GetState()) {
    case PortNotInitialized:
        error = kPortNotInitialized;
        break;
    case PortClosed:
        break;
    case ClosedByLineBreak:
        // A port whose line failed reports that failure, or kInternalError if no code was kept.
        error = m_BrokenEC ? DWORD(m_BrokenEC) : kInternalError;
        break;
    default:
        error = kPortNotClosed;
        break;
    }
    if (error != kOk) {
        SetJobEndRes(error);
        return error;
    }
    // Bits left from an earlier attempt would make OpenPhaseInterrupted cancel this one.
    ClearTriggerBits(kTriggerCloseRequest | kTriggerCancelOpen);
    m_OpenCancelled = false;
    m_BrokenEC = 0;
    m_PretendedEC = 0;
    return kOk;
}

DWORD CPort::StartCloseJob(CommResTp& res)
{
    CStackCS lock(m_PortCS);
    if (m_pJobRes) {
        res.SetEndResult(kJobPending);
        return kJobPending;
    }
    m_pJobRes = &res;
    JobHndlTp handle(m_ObjectId, JobHndlTp::kPortClose);
    SetJobStatus(kStatusNone, &handle);

    bool refused = false;
    // A single connection whose auto mode objects is enough to refuse. This counts only while the
    // port is open.
    for (CConnection* conn : m_Connections)
        refused = refused || conn->AutoModeBlocksClose();

    DWORD error = kOk;
    switch (GetState()) {
    case PortNotInitialized:
        error = kPortNotInitialized;
        break;
    case PortOpen:
        error = refused ? kAutoModeRunning : kOk;
        break;
    // The line is already gone, so the job ends here with success and the port thread has nothing
    // to do.
    case ClosedByLineBreak:
        SetJobEndRes(kOk);
        return kOk;
    default:
        error = kPortNotOpen;
        break;
    }
    if (error != kOk)
        SetJobEndRes(error);
    return error;
}

// True tells the caller to leave the open phase. On terminate nothing is changed here, since
// PortThread ends by itself; on a cancel the port is sent into PortClosing.
bool CPort::OpenPhaseInterrupted()
{
    if (TriggerFlags() & kTriggerTerminate)
        return true;
    if (!(TriggerFlags() & kTriggerCancelOpen))
        return false;
    // Cleared so that one request is acted on once.
    ClearTriggerBits(kTriggerCancelOpen);
    OpenPhaseCancelled();
    m_OpenCancelled = true;
    SetState(PortClosing);
    SetJobStatus(kProgressClosing, nullptr);
    return true;
}

void CPort::EndOpenPhase(DWORD result)
{
    // LineOpened can still turn success into a failure, which then takes the same way out as any
    // other.
    if (result == kOk)
        result = LineOpened();
    if (result != kOk) {
        CloseLine();
        SetState(PortClosed);
    }
    // Comes last, so whoever waits for the job finds the line and the state already settled.
    SetJobEndRes(result);
}

DWORD CPort::LineOpened()
{
    SetState(PortOpen);
    return kOk;
}

// Runs the step that fits the current state, over and over, until the terminate bit is set.
// Do_DestroyPort then runs on this same thread, before m_ThreadEnded is signalled.
void CPort::PortThread()
{
    for (;;) {
        switch (GetState()) {
        case PortOpening:
            Do_Opening();
            break;
        case PortWaitingForCall:
            Do_WaitingForCall();
            break;
        case PortOpen:
            Do_Open();
            break;
        case PortClosing:
            Do_Closing();
            break;
        default:
            EndQueuedJobs(0);  // only those of a failed line: others wait for the open
            m_PortEvent.Wait(LibraryWaits().idleWakeMs);
            break;
        }
        if (m_TriggerFlags & kTriggerTerminate)
            break;
    }
    Do_DestroyPort();
    m_ThreadEnded.SetEvent();
}

// Does nothing if there is no thread to join, so a second call is harmless.
void CPort::Destroy()
{
    if (!m_Thread.joinable())
        return;
    {
        // The lock keeps RunWork from freeing the job during the call. It is released before the
        // wait below, because the thread needs it to finish.
        CStackCS lock(m_PortCS);
        if (m_ActJob)
            m_ActJob->RequestCancel();
    }
    TriggerPortEv(kTriggerTerminate);
    // Every step of the thread is bounded, so it ends; a port is never freed
    // under a running thread.
    while (m_ThreadEnded.Wait(LibraryWaits().threadStopMs) != WAIT_OBJECT_0)
        zebutil::LogMsgLn("CPort::~CPort - failed to terminate port thread.");
    m_Thread.join();
}

// Holds the port lock throughout, except while waiting and while a job executes.
void CPort::Do_Open()
{
    CStackCS lock(m_PortCS);
    while (GetState() == PortOpen) {
        DWORD waitMs = 0;
        DWORD tick = 0;
        bool optimised = false;
        if (m_TriggerFlags & kTriggerInitOptAutoMode)
            Do_InitOptAutoMode();
        if (m_PropertyFlags & kPropOptAutoModeRunning) {
            Do_OptAutoMode(lock, waitMs);
            tick = Now();
            optimised = true;
        }
        if (m_TriggerFlags & kTriggerTerminate)
            break;

        Work work;
        // Work goes before the wait for the next optimised cycle, so that wait is entered only
        // when no connection wants anything.
        if (!m_Connections.empty() && FindWork(work)) {
            RunWork(lock, work);
        } else if (optimised && !m_Connections.empty()) {
            lock.Unlock();
            const DWORD elapsed = Elapsed(tick);
            // With waitMs 100 and 30 already gone, 70 are left to wait. When the cycle is overdue,
            // yielding without the lock still gives other threads a chance to take it.
            if (elapsed < waitMs)
                WaitForPortEv(waitMs - elapsed, nullptr, nullptr);
            else
                std::this_thread::yield();
            lock.Lock();
        } else {
            IdleWait(lock);
        }
    }
    // The port has left PortOpen or is ending, so jobs still queued get the line's error or,
    // failing that, kJobCancelled.
    EndQueuedJobs(kJobCancelled);
}

void CPort::EndQueuedJobs(DWORD otherwise)
{
    DWORD code = 0;
    if (!LineBroken(code))
        code = otherwise;
    // With a sound line and otherwise 0 there is no reason to end anything, and the jobs stay
    // queued.
    if (code == 0)
        return;
    // Lock order port, connection (see CConnection).
    CStackCS lock(m_PortCS);
    for (CConnection* conn : m_Connections)
        conn->EndQueuedJobs(code);
}

void CPort::IdleWait(CStackCS& lock)
{
    lock.Unlock();
    WaitForPortEv(LibraryWaits().idleWakeMs, nullptr, nullptr);
    // Idle processing may call other connections: without the port lock.
    Do_Open_IdleProcessing();
    lock.Lock();
}

// Looks for work in turn, starting behind the connection served last, so a busy one cannot starve
// the others. With three connections and m_LastServed 1 the order is 2, 0, 1. The list must not be
// empty, as its size is the divisor.
bool CPort::FindWork(Work& work)
{
    const size_t n = m_Connections.size();
    const size_t start = (m_LastServed + 1) % n;
    for (size_t i = 0; i < n; ++i) {
        const size_t index = (start + i) % n;
        CConnection* conn = m_Connections[index];
        int hold = 0;
        // An auto mode's request goes before queued jobs; a hold other than 0 keeps this
        // connection's queue back even if there is no request.
        if (conn->NextAutoModeRequest(hold, work.autoMode, work.request, work.record)) {
            work.conn = conn;
        } else if (hold == 0 && conn->GetFirstJobEntry(work.entry)) {
            work.conn = conn;
            work.autoMode = nullptr;
        }
        if (work.conn) {
            m_LastServed = index;
            SetServing(conn, work.autoMode);
            return true;
        }
    }
    return false;
}

// Executes one piece of work. A queued job brings its own record, while an auto mode's request is
// first wrapped in a new job.
void CPort::RunWork(CStackCS& lock, Work& work)
{
    DWORD result = kOk;
    if (!work.autoMode) {
        m_ActJobHndl = work.entry.hndl;
        m_ActJob = std::move(work.entry.job);
        m_pJobRes = m_ActJob->GetRecord();
    } else {
        m_ActJobHndl.Clear();
        m_ActJob.reset(work.conn->CreateJob(false));
        m_pJobRes = work.record;
        result = m_ActJob ? m_ActJob->SetRequest(work.request->GetPtr(), work.request->GetSize(), nullptr,
                                                 work.record, 0, nullptr, -1, -1)
                          : kOutOfMemory;
    }
    if (result == kOk) {
        // Released for the execution, which may take long: others can queue jobs meanwhile, and
        // Destroy can reach m_ActJob to cancel it.
        lock.Unlock();
        result = m_ActJob->Execute(work.conn);
        lock.Lock();
    }
    // The answer to a job that ended early may still come; the next job waits it out.
    if (result == kJobCancelled || result == kReplyTimeout)
        m_QuietNeeded = true;
    // The result is set while the job still exists, as the record of a queued job was obtained
    // from it.
    SetJobEndRes(result);
    m_ActJob.reset();
    // Called after the job is gone, because the job was given a pointer into the request's memory.
    if (work.autoMode)
        work.autoMode->RequestProcessed();
    SetServing(nullptr, nullptr);
}
