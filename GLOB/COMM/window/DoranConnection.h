#pragma once

#include "COMM/protocols/DoranProtocol.h"
#include "COMM/window/SlWConnection.h"

#include <atomic>
#include <map>
#include <memory>

class COverlapped;

// The connection to a data concentrator: a window of four send slots.
class ZEB_EXPORT CDoranConnection : public CSlWConnection {
public:
    using CSlWConnection::Init;
    DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress) override;

protected:
    CJob* CreateJob(bool jobFlag) override;
};

// One request to a data concentrator: its segments go out through the window
// and are acknowledged; the reply's PDUs are acknowledged and put in order.
class ZEB_EXPORT CDoranJob : public CSlWJob {
public:
    explicit CDoranJob(bool jobFlag);
    ~CDoranJob() override;

    // The request must begin with an 8-byte binary head; no file.
    DWORD SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                     WndMsgTp* progress, int deviceAddress, int portAddress) override;
    DWORD CancelIt() override;

    // The library-wide 15-bit job id counter: the next id, never 0.
    static WORD NextJobId();
    WORD JobId() const { return m_JobId; }

protected:
    void Do_Starting() override;
    void Do_SendingRequest() override;
    void Do_RequestSent() override;
    void Do_ReceivingReply() override;
    void Do_WaitingForRetry() override;
    void Do_Cancelling() override;
    void Do_Finishing() override;

private:
    using Header = CDoranProtocol::Header;

    bool SendNextSegment();
    bool WaitForOldestWrite();
    void ReleaseOldest();
    void ReleaseAcknowledged();
    bool ResendUnacknowledged();
    bool OldestAcknowledged() const;
    void ReceivePDUs();
    void ReadPDUs();
    void CheckReceived();
    // False when the PDU must stay in the receive buffer.
    bool ProcessPDU(const Header& h, const BYTE* data);
    void TakeReplySegment(const Header& h, const BYTE* data);
    void SendAck(const Header& h);
    void ConvertReplyHead();
    DWORD PduDeadline() const;

    CDoranProtocol* m_pDoranProtocol = nullptr;
    WORD m_JobId = 0;
    BYTE m_DataPduType = CDoranProtocol::kData;
    int m_NrOfRequestPDUs = 0;
    std::atomic<int> m_ResumeState{NotStarted};
    bool m_AllSent = false;
    int m_LastAcked = 0;
    int m_NextSegment = 1;
    std::map<int, std::unique_ptr<CGlbMem>> m_Held;  // reply PDUs not yet in order
    CGlbMem m_RcvBuf;
    bool m_PduKept = false;  // a reply PDU came while sending; it waits in m_RcvBuf
    bool m_Complete = false;
    WORD m_InOrder = 0;
    DWORD m_TotalSize = 0;
    CGlbMem* m_pAssembly = nullptr;  // the record's reply, once PDU 1 came
    std::unique_ptr<BYTE[]> m_ReadBuf;
    // The cancel PDU's write outlives a wait that gave up on it.
    std::unique_ptr<COverlapped> m_pCancelOv;
    CGlbMem m_CancelPdu;
};
