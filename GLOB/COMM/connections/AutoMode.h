#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/CommRes.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "WVS/memory/GlbMem.h"

#include <atomic>

class CConnection;
class CEvent;

// How an auto mode's transfer runs: by the port thread's requests, or by the
// Profibus DP port's own optimised cycle.
enum OptimizationTp : DWORD {
    OptNone = 0,
    OptProfibusDP = 1,
};

// An automatic source of requests attached to one connection; while its
// transfer is enabled the port thread asks it before the connection's queue.
class ZEB_EXPORT CAutoMode {
public:
    static constexpr int kStopped = -1;
    static constexpr int kEnabled = 0;
    static constexpr DWORD kFlagTransfer = 0x1;
    static constexpr DWORD kFlagStopRequested = 0x2;

    explicit CAutoMode(CConnection* connection);
    CAutoMode(const CAutoMode&) = delete;
    CAutoMode& operator=(const CAutoMode&) = delete;

    virtual bool CanBeDestroyed(DWORD& reason);
    virtual void GetNextRequestToSend(int& hold, CGlbMem*& request, CommResTp*& record);
    virtual void RequestProcessed() {}
    virtual void PostStatus(BYTE* data, DWORD length) {}
    virtual void PostMeasuredValues(BYTE* data, DWORD length) {}
    virtual void PostData(DWORD kind, BYTE* data, DWORD length) {}
    virtual void Recycle();

    // Detaches from the connection and deletes itself; the reason when it cannot.
    DWORD Destroy();
    DWORD EnableTransfer(OptimizationTp method);
    DWORD DisableTransfer(CEvent* done);

    int GetState() const { return m_State; }
    DWORD GetFlags() const { return m_Flags; }
    DWORD GetOptimizationMethod() const { return m_Method; }

    void Lock() { m_AMCS.Lock(); }
    void Unlock() { m_AMCS.Unlock(); }

protected:
    virtual ~CAutoMode();

    static bool ObjectValid(CAutoMode* m);
    bool CanBeDestroyed();
    void SetState(int state);
    void ResetFlags(DWORD mask);

    CCriticalSection m_AMCS;
    CConnection* m_pConn;
    std::atomic<int> m_State{kStopped};
    std::atomic<DWORD> m_Flags{0};
    std::atomic<DWORD> m_Method{OptNone};
    CEvent* m_pStopEvent = nullptr;
    CGlbMem m_Buffer;
    CommResTp m_Res;

private:
    friend class CConnection;
    // Runs the optimised transfer itself and completes its stops.
    friend class CProfiBusDPPort;
    // Wakes the connection's port, if it has one; called without the own lock.
    void WakePort();
};
