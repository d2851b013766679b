/*
 * Keeps the state, flags and method of an automatic request source and switches its transfer on
 * and off. EnableTransfer resets the object, marks it enabled and wakes the port. DisableTransfer
 * stops it at once if it is still only enabled; otherwise it leaves a stop request and an event
 * for whoever runs the transfer. Destroy by default needs the stopped state. m_AMCS guards
 * changes, and a separate locked set records which auto modes exist.
 */
#include "COMM/connections/AutoMode.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "WVS/sync/StackCS.h"

#include <mutex>
#include <set>

using namespace comm;

namespace {

// m_AMOsCreated and its lock.
struct LiveAutoModes {
    std::mutex lock;
    std::set<const CAutoMode*> modes;
};

LiveAutoModes& AutoModes()
{
    // Built on first use, so an auto mode created during static initialisation finds it ready.
    static LiveAutoModes live;
    return live;
}

}  // namespace

CAutoMode::CAutoMode(CConnection* connection) : m_pConn(connection)
{
    CAutoMode::Recycle();
    LiveAutoModes& live = AutoModes();
    std::lock_guard guard(live.lock);
    live.modes.insert(this);
}

CAutoMode::~CAutoMode()
{
    LiveAutoModes& live = AutoModes();
    std::lock_guard guard(live.lock);
    live.modes.erase(this);
}

bool CAutoMode::ObjectValid(CAutoMode* m)
{
    LiveAutoModes& live = AutoModes();
    std::lock_guard guard(live.lock);
    // Compares addresses without touching m, so a pointer to a deleted object may be asked about.
    return live.modes.count(m) != 0;
}

bool CAutoMode::CanBeDestroyed(DWORD& reason)
{
    reason = m_State == kStopped ? kOk : kWrongState;
    return reason == kOk;
}

bool CAutoMode::CanBeDestroyed()
{
    DWORD reason = 0;
    return CanBeDestroyed(reason);
}

void CAutoMode::GetNextRequestToSend(int& hold, CGlbMem*& request, CommResTp*& record)
{
    // kFlagTransfer is 0x1, so hold is 1 while the transfer is on and 0 otherwise.
    hold = int(m_Flags & kFlagTransfer);
    request = nullptr;
    record = nullptr;
}

void CAutoMode::Recycle()
{
    CStackCS lock(m_AMCS);
    m_State = kStopped;
    m_Flags = 0;
    m_Method = OptNone;
    m_Buffer.SetSize(0);
    m_Res.Recycle(0);
    m_pStopEvent = nullptr;
}

void CAutoMode::SetState(int state)
{
    CStackCS lock(m_AMCS);
    m_State = state;
}

void CAutoMode::ResetFlags(DWORD mask)
{
    CStackCS lock(m_AMCS);
    m_Flags &= ~mask;
}

void CAutoMode::WakePort()
{
    // The connection may have gone before its auto mode.
    CConnection::UseIfValid(m_pConn, [&] {
        CPort* port = nullptr;
        m_pConn->GetInfo(port);
        if (port)
            port->TriggerPortEv(kTriggerInitOptAutoMode);
    });
}

DWORD CAutoMode::Destroy()
{
    {
        CStackCS lock(m_AMCS);
        DWORD reason = 0;
        if (!CanBeDestroyed(reason))
            return reason;
    }
    // The connection's lock comes before ours, so ours is released first.
    // A connection that has gone no longer holds this auto mode.
    DWORD reason = kOk;
    CConnection::UseIfValid(m_pConn, [&] {
        CAutoMode* attached = nullptr;
        m_pConn->GetAutoModeObject(attached);
        // Passes false for deleteIt, because this method deletes the object itself.
        if (attached == this)
            reason = m_pConn->DeactivateAutoMode(false);
    });
    if (reason != kOk)
        return reason;
    delete this;
    return kOk;
}

DWORD CAutoMode::EnableTransfer(OptimizationTp method)
{
    if (m_Flags & kFlagTransfer)
        return kWrongState;
    {
        CStackCS lock(m_AMCS);
        // Comes first, since it clears state, flags and method; it locks m_AMCS again, which needs
        // a re-entrant lock.
        Recycle();
        m_Method = method;
        m_State = kEnabled;
        m_Flags = (m_Flags | kFlagTransfer) & ~kFlagStopRequested;
    }
    WakePort();
    return kOk;
}

DWORD CAutoMode::DisableTransfer(CEvent* done)
{
    if (!(m_Flags & kFlagTransfer))
        return kWrongState;
    bool stopped = false;
    {
        CStackCS lock(m_AMCS);
        // In kEnabled nobody has begun to run the transfer, so the stop is complete here. In
        // another state the answer is kStatusBusy, and done must live until it is set.
        stopped = m_State == kEnabled;
        if (!stopped) {
            // Running: whoever runs it completes the stop and sets done.
            m_pStopEvent = done;
            m_Flags = (m_Flags | kFlagStopRequested) & ~kFlagTransfer;
        } else {
            m_Flags &= ~kFlagTransfer;
            m_State = kStopped;
        }
    }
    // Also a stop at once: the connection's queued jobs no longer wait behind it.
    WakePort();
    if (!stopped)
        return kStatusBusy;
    if (done)
        done->SetEvent();
    return kOk;
}
