// The DP port's slave monitor: a thread that reads the slaves' state list
// every cycle and reports each change.
#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstring>

using namespace comm;

namespace {
constexpr DWORD kMinStopWaitMs = 20000;
}  // namespace

DWORD CProfiBusDPPort::StartSlvMonitorCylce(DWORD cycleMs, MessageSink* window, DWORD message, CEvent* event)
{
    if (!IsInitialized())
        return kPortNotInitialized;
    // Someone must be told of changes: a window with a message other than 0, an event, or both.
    if (cycleMs == 0 || (!window && !event) || (window && message == 0))
        return kInvalidArgument;
    // Taken before the port lock here and in StopSlvMonitorCycle; the reverse order could
    // deadlock.
    std::lock_guard guard(m_MonitorLock);
    if (m_MonitorRunning)
        return kWrongState;
    CStackCS lock(m_PortCS);
    m_MonitorCycle = cycleMs;
    m_pMonitorWindow = window;
    m_MonitorMessage = message;
    m_pMonitorEvent = event;
    // Stop flag and wake event are reset before the thread starts, or it could end at once.
    m_MonitorStop = false;
    m_MonitorWake.ResetEvent();
    if (!m_Monitor.Start([this] { MonitorThread(); }))
        return kThreadNotCreated;
    m_MonitorRunning = true;
    return kOk;
}

DWORD CProfiBusDPPort::StopSlvMonitorCycle()
{
    std::lock_guard guard(m_MonitorLock);
    if (!m_MonitorRunning)
        return kOk;
    {
        CStackCS lock(m_PortCS);
        m_MonitorStop = true;
        m_MonitorWake.SetEvent();
    }
    // Two cycles, but at least 20 seconds: a cycle of 5000 gives 20000, one of 15000 gives 30000.
    // Computed in 64 bits so that doubling cannot wrap, and kept below INFINITE so that the log
    // line still appears.
    const DWORD limit = DWORD(std::clamp<uint64_t>(2 * uint64_t(m_MonitorCycle), kMinStopWaitMs, INFINITE - 1));
    // The thread uses this port, so it is never left running.
    while (m_Monitor.WaitForEnd(limit) != WAIT_OBJECT_0)
        zebutil::LogMsgLn("CProfiBusDPPort::StopSlvMonitorCycle - WaitForSingleObject timed out!");
    m_MonitorRunning = false;
    return kOk;
}

void CProfiBusDPPort::MonitorThread()
{
    // Two buffers take turns as new and previous list. They start out zeroed, so a first list that
    // differs from that is reported as a change.
    BYTE states[2][kSlaveCount] = {};
    WORD lengths[2] = {0, 0};
    int last = 0;
    while (!m_MonitorStop) {
        const int next = 1 - last;
        GetSlvStates(states[next], lengths[next]);
        if (lengths[next] != lengths[last] || std::memcmp(states[next], states[last], kSlaveCount) != 0) {
            if (m_pMonitorWindow && m_MonitorMessage)
                m_pMonitorWindow->Post(m_MonitorMessage, 0, 0);
            if (m_pMonitorEvent)
                m_pMonitorEvent->SetEvent();
        }
        last = next;
        // Setting the wake event cuts this wait short, so a stop need not sit out a long cycle.
        if (!m_MonitorStop)
            m_MonitorWake.Wait(m_MonitorCycle);
    }
}
