#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/MessageSink.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "WVS/memory/GlbMem.h"

#include <atomic>
#include <cstdint>
#include <string>

class CConnection;
class CPort;
class CProtocol;
struct CommResTp;

// One request/reply exchange with a device, run to its end on the port
// thread: frame, write, collect, check, retry, and leave payload and result
// in the caller's record.
class ZEB_EXPORT CJob {
public:
    enum State : int {
        NotStarted = 0,
        Starting = 1,
        SendingRequest = 2,
        RequestSent = 3,
        ReceivingReply = 4,
        WaitingForRetry = 5,
        Cancelling = 6,
        Finishing = 7,
        Finished = 8,
    };

    explicit CJob(bool jobFlag);
    virtual ~CJob() = default;
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;

    virtual DWORD SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res,
                             DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress);
    // The redirector connection that receives progress notifications.
    void SetNotifyTarget(CConnection* notify, WORD notifyId);
    virtual DWORD Execute(CConnection* c);
    // From any thread: 0x10014 before the job runs and once it is ending.
    virtual DWORD CancelIt();
    // Ends the job with code unless it is already finishing.
    void TerminateJob(DWORD code);

    CommResTp* GetRecord() const { return m_pRes; }
    int GetState();
    // Sets the cancel flag whatever the state (a port or connection going away).
    void RequestCancel();

protected:
    virtual void Do_Starting();
    virtual void Do_SendingRequest();
    virtual void Do_RequestSent();
    virtual void Do_ReceivingReply();
    virtual void Do_WaitingForRetry();
    virtual void Do_Cancelling();
    virtual void Do_Finishing();

    // A job that frames nothing itself (the redirector's stream mode) runs without a protocol.
    virtual bool NeedsProtocol() const { return true; }
    void SetState(int state);
    bool CancelRequested() const { return m_CancelFlag; }
    void SetDeadline(DWORD ms);
    // Starts the deadline of one try: from the job's start for the first,
    // from now for a retry.
    void StartTry();
    bool DeadlineExpired() const;
    DWORD RemainingTime() const;
    void NotifyProgress();
    // A broken line ends the job with its code; true when it did.
    bool EndOnBrokenLine();

    CCriticalSection m_JobCS;  // guards the state only
    bool m_JobFlag;
    DWORD m_DeadlineStart = 0;
    DWORD m_DeadlineLength = 0;
    WORD m_SendProgress = 0;
    WORD m_RcvProgress = 0;
    int m_State = NotStarted;
    std::atomic<bool> m_CancelFlag{false};
    CGlbMem m_Request;
    std::string m_FileName;
    CommResTp* m_pRes = nullptr;
    DWORD m_Timeout = 0;
    WndMsgTp* m_pProgress = nullptr;
    int m_DevAddr = -1;
    int m_PortAddr = -1;
    WndMsgTp m_ProgressCopy;
    uint64_t* m_pCallerValue = nullptr;
    CGlbMem* m_pReply = nullptr;
    CPort* m_pPort = nullptr;
    CProtocol* m_pProtocol = nullptr;
    CConnection* m_pConn = nullptr;
    bool m_WholeReplies = false;
    CGlbMem m_Telegram;
    WORD m_RetriesLeft = 0;
    DWORD m_Result = 0;
    CConnection* m_pNotify = nullptr;
    WORD m_NotifyId = 0;
    DWORD m_LastNotification = 0;
    // The time-out counts from the start (StartJob), queue time included.
    DWORD m_StartTick = 0;
    bool m_FirstTry = true;
    // The bound of the current try: bytes that arrive extend its deadline up
    // to here, never further.
    DWORD m_TryStart = 0;
    DWORD m_TryLength = 0;
    bool m_TryGotBytes = false;
    // The end of the job leaves bytes already written alone (a last ACK or a
    // cancel must still reach the peer); only received bytes are flushed.
    bool m_KeepSentAtEnd = false;
    // The port as other threads see it, to wake it on a cancel.
    std::atomic<CPort*> m_WakePort{nullptr};
};
