#pragma once

#include "COMM/connections/Connection.h"
#include "COMM/jobs/JobHndl.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/sync/Event.h"
#include "VASKO32/update/RbUpdateEvaluator.h"
#include "WVS/memory/GlbMem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CFile;
class CMeasValMem;
class CTransferProgress;
class KorQStatus;
class RbUpdateSender;
struct CommResTp;

// Owns the sender on which a connection reports new measured values.
class ZEB_EXPORT CKORQRbUpdateEvaluator : public RbUpdateEvaluator {
public:
    CKORQRbUpdateEvaluator() = default;
    ~CKORQRbUpdateEvaluator() override = default;
};

// The link to one recorder: a connection of the communication library with
// the device operations, a buffer of collected measured values and a sender
// that tells the device when new ones wait. Every device operation answers
// "not supported" here; the kinds of connection override them.
class ZEB_EXPORT CKorQDevConnection : public CConnection {
public:
    // Cancels and waits for a running background job before the connection goes.
    DWORD Destroy() override;

    virtual DWORD Restart();
    virtual DWORD ExchangeTelegram(CGlbMem* request, CommResTp* res, DWORD timeoutMs);
    virtual DWORD SendFile(int type, CFile* source, int mode, int blockSize, CTransferProgress* progress);
    virtual DWORD ReceiveFile(int type, CFile* target, int mode, int blockSize, CTransferProgress* progress);
    // 7-byte device time record.
    virtual DWORD SetDeviceTime(const uint8_t* time);
    // 5-byte start time record or null, interval in minutes or null.
    virtual DWORD StartMeasuring(const uint8_t* start, const DWORD* minutes);
    virtual DWORD StopMeasuring(bool clear);
    virtual DWORD ClearMeasMemory();
    virtual DWORD ReadMeasuredValues();
    virtual DWORD StartBackgroundJob(CEvent* endEvent, DWORD* resultWord);
    virtual DWORD StopBackgroundJob(DWORD timeoutMs);
    virtual bool WakeBackgroundJob();
    // The caller owns what it gets; the buffer is empty afterwards.
    virtual DWORD GetMeasValMem(CMeasValMem** out);
    virtual DWORD GetMeasValBuffer(void** handle, DWORD* size);
    virtual void ReportMeasValUpdate(DWORD count);
    // Said by the receiver of a report whose values could not be kept; the
    // fetch that reported them takes it (0 when none) and ends with it.
    void RefuseDelivery(DWORD result) { m_DeliveryRefusal = result; }
    DWORD TakeDeliveryRefusal() { return m_DeliveryRefusal.exchange(0); }
    virtual DWORD GetLastStatus(KorQStatus** out);

    RbUpdateSender* GetUpdateSender() const;

    // Whether a job's wait on the user-interface thread serves its events
    // (the windows stay painted) or blocks it, for a caller that holds a lock.
    enum class GuiWait { kServe, kBlock };
    // A job of this connection that Destroy can cancel while it runs;
    // 0x10018 once the connection is going. The cancel of the transfer's
    // progress window ends it while it waits (0x10018).
    DWORD DoDeviceJob(void* request, DWORD length, CommResTp& res, DWORD timeoutMs,
                      CTransferProgress* progress = nullptr, GuiWait gui = GuiWait::kServe);
    // The program ends: the running job ends with 0x10018 and every later
    // one is refused so, as once Destroy has begun. Any thread.
    void CancelForEnd();
    // A stop of the transfer's run: its running job ends with 0x10018, and so
    // does every later one until AllowJobs. Any thread.
    void RefuseJobs();
    void AllowJobs();
    CEvent& CancelEvent() { return m_CancelEvent; }
    // The progress window of a dialog's whole exchange (null: none): its
    // cancel also ends the GUI thread's jobs that bring no window of their
    // own, the login first. Set on the GUI thread in the device's turn.
    void SetExchangeProgress(CTransferProgress* progress) { m_ExchangeProgress = progress; }
    CCriticalSection& BufferLock() { return m_BufferCS; }
    CGlbMem& MeasValBuffer() { return m_MeasValBuffer; }
    int DeviceAddress();

protected:
    CKorQDevConnection();
    ~CKorQDevConnection() override;

    // Swaps the buffer's block out under the lock.
    void TakeBuffer(void*& handle, DWORD& size);
    bool BackgroundJobRecorded() const { return m_JobRunning; }
    // Whether Destroy has begun: a background job ends at once.
    bool Closing() const { return m_Closing; }

    CCriticalSection m_BufferCS;
    CGlbMem m_MeasValBuffer;
    CTransferProgress* m_pProgress = nullptr;
    std::unique_ptr<CKORQRbUpdateEvaluator> m_pEvaluator;
    CEvent* m_pJobEndEvent = nullptr;
    DWORD* m_pJobResult = nullptr;
    CEvent m_CancelEvent{false, false};
    CTransferProgress* m_ExchangeProgress = nullptr;  // used on the GUI thread only
    std::atomic<bool> m_JobRunning{false};

private:
    // Waits for the background job's end; the serial connection has one.
    virtual void WaitForBackgroundEnd() {}
    // Waits for the end of the job started with res, cancelling it when the wait gives up.
    void AwaitJob(CommResTp& res, const JobHndlTp& job, CTransferProgress* progress, GuiWait gui);
    // Cancels the running job, if any; under m_RunningLock.
    void CancelRunningJob();

    std::mutex m_RunningLock;  // guards the running job's handle
    JobHndlTp m_RunningJob;
    bool m_HasRunningJob = false;
    bool m_Refusing = false;  // guarded by m_RunningLock
    std::atomic<bool> m_Closing{false};
    std::atomic<DWORD> m_DeliveryRefusal{0};
};
