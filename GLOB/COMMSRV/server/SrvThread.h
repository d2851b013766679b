#pragma once

#include <atomic>

#include "COMM/core/CommTypes.h"
#include "COMMSRV/server/FailurePause.h"
#include "COMMSRV/server/LoadEbb.h"
#include "COMMSRV/server/MemoryGiveBack.h"
#include "PLATFORM/memory/FreeMemory.h"
#include "PLATFORM/sync/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CRedirConnection;

namespace commsrv {

class CObjectMap;
class CRPEntry;
class CRedirPorts;
class CSrvWnd;

// The server thread: it holds the redirector's server ports, accepts calls,
// executes the clients' commands, serves the 16-bit client socket and keeps
// house. Everything of the server runs on it, but the give-back of free
// memory.
class CSrvThread {
public:
    // keepRunning: do not stop after the last client went; giveBack gives
    // the heap's free memory back, on a thread of its own.
    explicit CSrvThread(bool keepRunning, std::function<void()> giveBack = plat::ReleaseFreeMemory);
    // Stops the thread and waits for its end.
    ~CSrvThread();
    CSrvThread(const CSrvThread&) = delete;
    CSrvThread& operator=(const CSrvThread&) = delete;

    // Starts the thread; returns once its socket and system port were made
    // (or failed), so that callers may connect at once.
    void Start();
    // After Start: empty when the thread serves; else what it could not hold
    // (the socket or the TCP port, with the reason), and the thread ends.
    const std::string& StartFailure() const { return m_StartFailure; }
    // Asks the thread to stop; it ends after its current pass.
    void Stop();
    // Stop, then wait up to ms for the end: WAIT_OBJECT_0 or WAIT_TIMEOUT.
    uint32_t StopSrvThread(DWORD ms);
    // Set when the thread has ended, by Stop or after its last client.
    CEvent& Ended() { return m_Ended; }
    // Waits for the end of a thread that ended or was asked to stop.
    void Join();

    // Entries of the port set, from any thread.
    size_t EntryCount();
    // Rounds of the server loop begun so far: one begun after a change of the
    // clock has looked at the housekeeping with it.
    unsigned LoopRounds() const { return m_LoopRounds; }

    // Commands 1 and 3 of a client. A port whose wait is still arming
    // answers command 1 (requestId) when the arm ends: 0xFFFFFFFE.
    DWORD OpenUserPort(CRedirConnection* conn, WORD requestId, const std::string& text, DWORD& id);
    DWORD CloseUserPort(CRedirConnection* conn, DWORD id, bool force);
    CRedirPorts& Ports() { return *m_pPorts; }

private:
    void Run();
    void InitInstance();
    bool OnIdle();
    void ExitInstance();

    void AcceptPendingCalls();
    // Closes calls idle longest first while descriptors are short; true when
    // it closed one.
    bool MakeRoomForCalls();
    void CloseSilentCalls();
    // Closes an accepted call, with one log line of why.
    void CloseCall(CRPEntry* entry, const char* why);
    // After an entry went: the server may stop, or give memory back.
    void LastClientMayBeGone();
    void CreateSystemPort();
    // A system port that lost its call goes (its caller is refused); a new
    // one is made after a pause.
    void DropLostSystemPort();
    // A system port whose caller went before the call was set up waits for
    // the next caller at once (or a new one does); true when it lost such a call.
    bool RearmAfterCallerWent();
    // Logs how many calls were closed so since the last such line, if any:
    // at most one line a housekeeping period, however long a burst lasts
    // (last: the server ends, the count is logged whenever the last line was).
    void LogCallersGone(bool last);
    // What the first pass could not make.
    std::string StartFailureText(DWORD systemPortError) const;
    uint32_t WaitForWork();
    void ServeEntries();
    void LineBroken(CRPEntry* entry);
    // Brings the housekeeping forward, at most once a period: a burst of
    // broken calls costs one early pass, not one each.
    void HousekeepSoon();
    // Arms that ended: a port a client asked for is answered, or goes when
    // it never waited; a failed re-arm is retried by the housekeeping.
    void TakeArmOutcomes();
    void ArmFailed(CRPEntry* entry, DWORD result);
    // Housekeeping.
    void RemoveIdleEntry();
    void RemoveOrphanEntries();
    void RearmFailedWaits();
    // Stops when, after a first client, only the system port is left.
    void StopWhenLastClientGone();

    const bool m_KeepRunning;
    CEvent m_Wake{false, false};
    CEvent m_StopEvent{false, true};
    // Set with m_StopEvent: read without a system call.
    std::atomic<bool> m_Stopping{false};
    CEvent m_Ready{false, true};
    CEvent m_Ended{false, true};
    std::thread m_Thread;

    // The server thread's own; emptied when it ends.
    std::unique_ptr<CObjectMap> m_pObjects;
    std::unique_ptr<CRedirPorts> m_pPorts;
    std::unique_ptr<CSrvWnd> m_pWnd;
    CRPEntry* m_pSystemPort = nullptr;
    // The descriptors of the last wait, with what it found.
    std::vector<plat::WaitFd> m_Waited;
    DWORD m_SystemPortError = 0;  // of the last failed creation
    CFailurePause m_SystemPortPause{std::chrono::milliseconds(100)};
    CLoadEbb m_LoadEbb;
    CMemoryGiveBack m_GiveBack;
    // Calls closed because their caller went first, not logged yet.
    size_t m_CallersGone = 0;
    std::string m_StartFailure;
    bool m_HadConnection = false;
    DWORD m_NextHousekeeping = 0;
    DWORD m_EarlyHousekeeping = 0;  // when it was last brought forward
    DWORD m_LastCallersLine = 0;    // when the calls whose caller went were last logged
    DWORD m_NextSilenceCheck = 0;
    // Calls that may come before the free descriptors are looked at again.
    size_t m_CallsBeforeDescriptorLook = 0;
    // The last look could not count them (logged once until one can).
    bool m_DescriptorsUncounted = false;
    std::atomic<unsigned> m_LoopRounds{0};
};

}  // namespace commsrv
