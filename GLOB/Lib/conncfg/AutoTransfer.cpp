// The automatic measured-value transfer of the configurations whose device
// connection fetches the measured-value file: a timer client starts, when a
// transfer is due, a thread that opens, logs in and runs the background job.
#include "Lib/conncfg/ConnectionCfg.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/conncfg/KorQTimerClient.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "PLATFORM/sync/GuiWait.h"
#include "VASKO32/log/Log.h"
#include "WVS/log/Log.h"

#include <chrono>
#include <mutex>

namespace {

std::atomic<DWORD> g_stopWaitMs{10000};  // for the background job to end
constexpr DWORD kJoinStepMs = 100;     // between two stops while a run ends
constexpr DWORD kLastRunEndMs = 10000; // a thread that cleared its flag is at its end

}  // namespace

void CConnectionCfg::SetStopWaitMs(DWORD ms) { g_stopWaitMs = ms; }

DWORD CConnectionCfg::StopWaitMs() { return g_stopWaitMs; }

bool CConnectionCfg::WaitForTransferThread(DWORD ms) { return m_TransferThread.WaitForEnd(ms) == WAIT_OBJECT_0; }

DWORD CConnectionCfg::StartTransferThread()
{
    if (m_TransferRunning)
        return m_LastTransferResult;
    StatusLine(korqdev::kStrTransferStarts);
    m_TransferThread.WaitForEnd(kLastRunEndMs);
    // Port and connection are made here, on the user-interface thread; the
    // thread only uses them.
    Connection();
    // The previous run's result: this run may store its own before Start returns.
    const DWORD previous = m_LastTransferResult;
    m_TransferRunning = true;
    if (!m_TransferThread.Start([this] { TransferRun(); }))
        m_TransferRunning = false;
    return previous;
}

void CConnectionCfg::TransferRun()
{
    DWORD result = 0;
    if (m_pDevice && !m_pDevice->Turn().Take(DeviceTurn::kWaitMs, &m_StopRequested)) {
        // Stopped while a command or a remote request talked to the device
        // or its line, or they held it past every sequence's time-outs: the
        // next run tries again.
        result = m_StopRequested ? comm::kJobCancelled : korqdev::kJobRunning;
    } else {
        result = RunOnConnection();
        if (m_pDevice)
            m_pDevice->Turn().Give();
    }
    m_LastTransferResult = result;
    if (m_pDevice)
        m_pDevice->TransferEnded(result);
    m_TransferRunning = false;
}

DWORD CConnectionCfg::RunOnConnection()
{
    // Read in the turn only: the end of the exchange that held the turn may
    // have made the connection anew.
    CKorQDevConnection* conn = m_pConnection;
    if (!conn || !m_pPort) {
        StatusLine(korqdev::kStrOpenFailed);
        return korqdev::kNotSupported;
    }
    {
        // A stop from now on cancels this run's jobs; one that came first refuses them.
        std::lock_guard guard(m_JobLock);
        m_RunInTurn = true;
        if (m_StopRequested)
            conn->RefuseJobs();
    }
    const DWORD result = RunInTurn(*conn);
    {
        // The next holder of the turn talks to the device again.
        std::lock_guard guard(m_JobLock);
        m_RunInTurn = false;
        conn->AllowJobs();
    }
    return result;
}

DWORD CConnectionCfg::RunInTurn(CKorQDevConnection& conn)
{
    CloseFailedLine();
    DWORD result = Open();
    if (result != 0) {
        vasko32::LogMsgLn("D\xDC %d nicht gestartet, Fehler: %s", m_Address, korqdev::ErrorText(result).c_str());
        return result;
    }
    const std::string display = GetDisplayText();
    vasko32::LogMsgLn("D\xDC %s wird gestartet", display.c_str());
    if (m_pDevice)
        m_pDevice->ExecuteCommand(cmdLogin, true, nullptr);
    m_pTransferEvent->ResetEvent();
    {
        // A stop either finds this job or keeps it from starting.
        std::lock_guard guard(m_JobLock);
        result = m_StopRequested ? DWORD(comm::kJobCancelled)
                                 : conn.StartBackgroundJob(m_pTransferEvent.get(), &m_BackgroundResult);
    }
    if (result != 0) {
        zebutil::LogErr("D\xDC %s: Hintergrundauftrag nicht gestartet, Fehler: %s", display.c_str(),
                        korqdev::ErrorText(result).c_str());
        return result;
    }
    m_pTransferEvent->Wait(INFINITE);
    vasko32::LogMsgLn("D\xDC %s wird beendet", display.c_str());
    return JobResult(display);
}

// A failed line stays dead on its descriptor (an adapter unplugged and
// plugged in again is a new device): the port opens its configured path again.
void CConnectionCfg::CloseFailedLine()
{
    DWORD failure = 0;
    if (m_pPort->LineBroken(failure) && failure != comm::kPortDestroyed)
        Close();
}

DWORD CConnectionCfg::JobResult(const std::string& display)
{
    // The job stored its result before it set the event. A stop that was
    // asked for is how the run should end, not a failure.
    const DWORD result = m_BackgroundResult;
    if (result == 0 || m_StopRequested)
        return 0;
    zebutil::LogErr("D\xDC %s abgebrochen, Fehler: %s", display.c_str(), korqdev::ErrorText(result).c_str());
    return result;
}

bool CConnectionCfg::StopRunJob()
{
    std::lock_guard guard(m_JobLock);
    m_StopRequested = true;
    if (!m_pConnection)
        return true;
    // Only the run's jobs: another exchange may hold the device meanwhile.
    if (m_RunInTurn)
        m_pConnection->RefuseJobs();
    return m_pConnection->StopBackgroundJob(0) == comm::kOk;
}

bool CConnectionCfg::EndRun(DWORD ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Again at each step: a job the port has taken but not started yet
        // cannot be cancelled at once.
        const bool jobEnded = StopRunJob();
        const bool runEnded = plat::WaitServingGuiFor(m_TransferThread.Ended(), kJoinStepMs);
        if (runEnded && jobEnded)
            return m_TransferThread.WaitForEnd(0) == WAIT_OBJECT_0;
        if (Clock::now() >= deadline)
            return false;
    }
}

void CConnectionCfg::CancelForEnd()
{
    {
        std::lock_guard guard(m_JobLock);
        m_StopRequested = true;
    }
    if (m_pConnection)
        m_pConnection->CancelForEnd();
}

void CConnectionCfg::EndTransferThread()
{
    while (m_TransferThread.IsRunning()) {
        StopRunJob();
        m_TransferThread.WaitForEnd(kJoinStepMs);
    }
    RemoveTimerClient();
}

void CConnectionCfg::RegisterTimerClient(DataTransferInfo& info)
{
    m_pTimerClient = new KorQTimerClient(this, info.Start, info.Interval);
    CKorQDevConnectionmanager::GetInstance()->GetTimerServer().AddClient(m_pTimerClient);
    CKorQDevConnectionmanager::CleanUp(false);
}

void CConnectionCfg::RemoveTimerClient()
{
    if (!m_pTimerClient)
        return;
    if (CKorQDevConnectionmanager::GetInstance()->GetTimerServer().RemoveClientPtr(m_pTimerClient))
        m_pTimerClient = nullptr;
    CKorQDevConnectionmanager::CleanUp(false);
}

DWORD CConnectionCfg::StartTimedTransfer(CKorDeviceAccess* device, DataTransferInfo& info)
{
    Connection();
    m_pDevice = device;
    RegisterTimerClient(info);
    m_pTransferEvent->SetEvent();
    // A due time in the past starts a transfer now.
    m_pTimerClient->Tick();
    return 0;
}

DWORD CConnectionCfg::StopTimedTransfer()
{
    Connection();
    const bool ended = EndRun(StopWaitMs());
    m_StopRequested = false;
    if (!ended)
        return korqdev::kJobDidNotEnd;  // the client stays, the line stays open
    Close();
    RemoveTimerClient();
    return 0;
}
