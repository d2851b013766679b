/*
 * Runs device jobs on the port, waiting for each to end, and keeps collected values until they are
 * taken. DoDeviceJob starts a job and records its handle under m_RunningLock; CancelForEnd,
 * RefuseJobs and Destroy use that handle to end it from other threads. m_Closing refuses jobs for
 * good, m_Refusing until AllowJobs. Values leave through TakeBuffer under m_BufferCS, and
 * ReportMeasValUpdate tells the update sender that some wait.
 */
#include "Lib/connection/KorQDevConnection.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/MeasValMem.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/sync/GuiWait.h"
#include "PLATFORM/sync/Thread.h"
#include "VASKO32/update/RbUpdateSender.h"
#include "WVS/sync/StackCS.h"

#include <new>

using namespace korqdev;

namespace {

// How often a cancel is repeated while the job it is meant for runs on.
constexpr uint32_t kCancelRepeatMs = 50;

}  // namespace

CKorQDevConnection::CKorQDevConnection() : m_pEvaluator(std::make_unique<CKORQRbUpdateEvaluator>()) {}

CKorQDevConnection::~CKorQDevConnection() = default;

DWORD CKorQDevConnection::Destroy()
{
    m_Closing = true;
    m_CancelEvent.SetEvent();
    // Repeated because one cancel may miss: the background job can be between two port jobs. The
    // event made for the Wait is set by no one and serves as a 50 ms pause.
    while (m_JobRunning) {
        {
            std::lock_guard guard(m_RunningLock);
            if (m_HasRunningJob)
                CConnection::CancelJob(m_RunningJob);
        }
        m_CancelEvent.SetEvent();
        CEvent(false, false).Wait(kCancelRepeatMs);
    }
    WaitForBackgroundEnd();
    return CConnection::Destroy();
}

void CKorQDevConnection::CancelForEnd()
{
    {
        std::lock_guard guard(m_RunningLock);
        // Set under the lock, so a job is either recorded already and cancelled here, or sees the
        // flag and is refused.
        m_Closing = true;
        CancelRunningJob();
    }
    m_CancelEvent.SetEvent();
}

void CKorQDevConnection::RefuseJobs()
{
    std::lock_guard guard(m_RunningLock);
    m_Refusing = true;
    CancelRunningJob();
}

void CKorQDevConnection::AllowJobs()
{
    std::lock_guard guard(m_RunningLock);
    m_Refusing = false;
}

void CKorQDevConnection::CancelRunningJob()
{
    if (m_HasRunningJob)
        CConnection::CancelJob(m_RunningJob);
}

void CKorQDevConnection::AwaitJob(CommResTp& res, const JobHndlTp& job, CTransferProgress* progress, GuiWait gui)
{
    // Blocking ignores progress: only the job's end, which another thread's cancel may bring
    // about, returns from here.
    if (gui == GuiWait::kBlock) {
        res.m_pEvent->Wait(INFINITE);
        return;
    }
    const auto cancelled = [progress] { return progress && progress->IsCanceled(); };
    if (plat::WaitServingGui(*res.m_pEvent, cancelled, progress != nullptr))
        return;
    // The user cancelled, or the program ends. A job the port has taken but
    // not yet started cannot be cancelled: asked again until it ends.
    do
        CConnection::CancelJob(job);
    while (res.m_pEvent->Wait(kCancelRepeatMs) == WAIT_TIMEOUT);
}

DWORD CKorQDevConnection::DoDeviceJob(void* request, DWORD length, CommResTp& res, DWORD timeoutMs,
                                      CTransferProgress* progress, GuiWait gui)
{
    if (!progress && plat::IsGuiThread())
        progress = m_ExchangeProgress;
    CEvent done(false, true);
    CEvent* callerEvent = res.m_pEvent;
    if (!callerEvent)
        res.m_pEvent = &done;
    // Stays the result when the connection is closing or refusing and no job is started.
    DWORD result = comm::kJobCancelled;
    JobHndlTp job;
    {
        std::lock_guard guard(m_RunningLock);
        if (!m_Closing && !m_Refusing) {
            result = StartJob(request, length, nullptr, res, timeoutMs, nullptr, -1, -1);
            // The local copy lets AwaitJob cancel without m_RunningLock, which guards
            // m_RunningJob.
            job = m_RunningJob = res.JobHndl();
            m_HasRunningJob = result == comm::kOk;
        }
    }
    if (result == comm::kOk) {
        // Waited for without the lock, or no other thread could get in to cancel. The wait must
        // last until the event is set, as that event may be the local one above.
        AwaitJob(res, job, progress, gui);
        result = res.m_EndResult;
        std::lock_guard guard(m_RunningLock);
        m_HasRunningJob = false;
    }
    // The local event ends with this call, so res must not keep pointing at it.
    res.m_pEvent = callerEvent;
    return result;
}

int CKorQDevConnection::DeviceAddress()
{
    int device = 0, port = 0;
    GetInfo(device, port);
    return device;
}

// These defaults touch none of their arguments, so an output such as GetLastStatus's stays as the
// caller set it.
DWORD CKorQDevConnection::Restart() { return kNotSupported; }
DWORD CKorQDevConnection::ExchangeTelegram(CGlbMem*, CommResTp*, DWORD) { return kNotSupported; }
DWORD CKorQDevConnection::SendFile(int, CFile*, int, int, CTransferProgress*) { return kNotSupported; }
DWORD CKorQDevConnection::ReceiveFile(int, CFile*, int, int, CTransferProgress*) { return kNotSupported; }
DWORD CKorQDevConnection::SetDeviceTime(const uint8_t*) { return kNotSupported; }
DWORD CKorQDevConnection::StartMeasuring(const uint8_t*, const DWORD*) { return kNotSupported; }
DWORD CKorQDevConnection::StopMeasuring(bool) { return kNotSupported; }
DWORD CKorQDevConnection::ClearMeasMemory() { return kNotSupported; }
DWORD CKorQDevConnection::ReadMeasuredValues() { return kNotSupported; }
DWORD CKorQDevConnection::GetLastStatus(KorQStatus**) { return kNotSupported; }

// Only records where the job's end is to be reported; nothing is started here.
DWORD CKorQDevConnection::StartBackgroundJob(CEvent* endEvent, DWORD* resultWord)
{
    if (m_JobRunning)
        return kJobRunning;
    // The first caller's pair stays for the life of the connection.
    if (!m_pJobEndEvent)
        m_pJobEndEvent = endEvent;
    if (!m_pJobResult)
        m_pJobResult = resultWord;
    return comm::kOk;
}

DWORD CKorQDevConnection::StopBackgroundJob(DWORD)
{
    // Only signals: the time-out is not used, and the job may still be running on return.
    m_CancelEvent.SetEvent();
    return comm::kOk;
}

bool CKorQDevConnection::WakeBackgroundJob() { return m_CancelEvent.SetEvent(); }

void CKorQDevConnection::TakeBuffer(void*& handle, DWORD& size)
{
    CStackCS lock(m_BufferCS);
    // The size is read first, as detaching the block empties the object.
    size = m_MeasValBuffer.GetSize();
    handle = m_MeasValBuffer.GetHndlUnlockMemAndResetObj();
}

DWORD CKorQDevConnection::GetMeasValMem(CMeasValMem** out)
{
    void* handle = nullptr;
    DWORD size = 0;
    // An empty buffer is no failure: the caller still gets an object, of size 0, and kOk.
    TakeBuffer(handle, size);
    *out = new CMeasValMem(handle, size);
    return comm::kOk;
}

DWORD CKorQDevConnection::GetMeasValBuffer(void** handle, DWORD* size)
{
    TakeBuffer(*handle, *size);
    return comm::kOk;
}

void CKorQDevConnection::ReportMeasValUpdate(DWORD)
{
    // After any append that is under way.
    { CStackCS lock(m_BufferCS); }
    // Reported with the lock released, so a receiver on another thread can take the values while
    // the report is still under way.
    if (RbUpdateSender* sender = GetUpdateSender())
        sender->ReportUpdate(0);
}

RbUpdateSender* CKorQDevConnection::GetUpdateSender() const
{
    return m_pEvaluator ? m_pEvaluator->GetUpdSnd() : nullptr;
}
