#pragma once

#include "COMM/window/SlWConnection.h"
#include "WVS/memory/GlbMem.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class COverlapped;

// The job ids of one window protocol: seeded from the clock on first use,
// then counting through 1..0x7FFF, never 0.
class SegmentJobIds {
public:
    WORD Next();

private:
    std::mutex m_Lock;
    bool m_Seeded = false;
    WORD m_Counter = 0;
};

// What the window protocols' jobs share: the request goes out as numbered
// PDUs through the ring of send slots, acknowledged by the peer and sent
// again when the deadline passes; the reply's PDUs are acknowledged and put
// in order. The protocol's job frames and parses its PDUs.
class ZEB_EXPORT CSegmentJob : public CSlWJob {
public:
    explicit CSegmentJob(bool jobFlag);
    ~CSegmentJob() override;

    // Remembers the state a refused cancel resumes.
    DWORD CancelIt() override;

protected:
    static constexpr BYTE kAckKind = 0;
    static constexpr BYTE kDataKind = 1;

    // The protocol's part.
    virtual const char* JobName() const = 0;  // for log lines
    virtual bool ReliableLine() const = 0;
    // The port's idle time plus the protocol's wait for its peer.
    virtual DWORD PduDeadline() const = 0;
    // Request PDU index (from 0) with the number its slot carries.
    virtual DWORD BuildSegmentPDU(int index, CGlbMem*& pdu, bool& last, short& number) = 0;
    virtual DWORD BuildCancelPDU(CGlbMem*& pdu) = 0;
    // What the protocol found at the STX in front of m_RcvBuf.
    struct ParsedPdu {
        enum Verdict { kWhole, kIncomplete, kSkip, kFailed } verdict = kIncomplete;
        DWORD bytes = 0;  // kWhole: the PDU's size; kSkip: bytes to drop
        DWORD code = 0;   // kFailed: the job's result
    };
    // Parses the PDU in front of m_RcvBuf and keeps its fields for the calls below.
    virtual ParsedPdu ParseFront() = 0;
    // Handles the parsed PDU with the helpers below; false when it must stay
    // in m_RcvBuf until the reply is received.
    virtual bool TakePDU() = 0;
    // The ACK the parsed PDU asks for, or none; ours: the PDU is this job's.
    virtual DWORD BuildAckPDU(CGlbMem*& ack, bool& ours) = 0;
    // Appends a reply segment's data in order; a result code.
    virtual DWORD Deliver(const CGlbMem& data) = 0;
    virtual bool ReplyComplete() const = 0;
    // The result when the deadline passes with the reply begun.
    virtual DWORD IncompleteReplyCode() const = 0;

    // The window's start: ring, port and buffers, then state 2. False when
    // the job ended.
    bool StartWindow(DWORD segmentSize);
    void Do_SendingRequest() override;
    void Do_RequestSent() override;
    void Do_ReceivingReply() override;
    void Do_WaitingForRetry() override;
    void Do_Cancelling() override;
    // Waits for outstanding writes, then the base end.
    void FinishWindow();

    // Helpers of TakePDU.
    void MarkAcknowledged(WORD ackNumber, WORD nextExpected);
    // A reply PDU while sending: every request PDU arrived.
    void MarkAllAcknowledged();
    void BeginReply(DWORD totalSize);
    // False for a duplicate. Delivers whatever is now in order.
    bool HoldSegment(int number, const BYTE* data, DWORD n);
    bool Sending() { return GetState() == SendingRequest; }

    int m_FirstNumber = 1;  // of the reply's segments
    int m_NextInOrder = 1;
    bool m_ReplyBegun = false;
    DWORD m_TotalSize = 0;
    DWORD m_Assembled = 0;
    CGlbMem m_RcvBuf;
    bool m_PduKept = false;  // a reply PDU came while sending; it waits in m_RcvBuf

private:
    bool SendNextSegment();
    bool WaitForOldestWrite();
    void ReleaseOldest();
    void ReleaseAcknowledged();
    bool ResendUnacknowledged();
    bool OldestAcknowledged() const;
    void ReceivePDUs();
    void ReadPDUs();
    void CheckReceived();
    // ours: the acknowledged PDU is this job's.
    void SendAckPDU(CGlbMem* pdu, bool ours);
    void SetReceiveProgress();

    int m_NrOfRequestPDUs = 0;
    std::atomic<int> m_ResumeState{NotStarted};
    bool m_AllSent = false;
    bool m_OldestWritten = false;  // the oldest slot's write was seen complete
    int m_Released = 0;  // request PDUs acknowledged
    int m_NextSegment = 0;
    std::map<int, std::unique_ptr<CGlbMem>> m_Held;  // reply PDUs not yet in order
    std::unique_ptr<BYTE[]> m_ReadBuf;
    // The cancel PDU's write outlives a wait that gave up on it.
    std::unique_ptr<COverlapped> m_pCancelOv;
    std::unique_ptr<CGlbMem> m_pCancelPdu;
};
