#pragma once

#include "COMM/protocols/DoranProtocol.h"
#include "COMM/window/SegmentJob.h"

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
class ZEB_EXPORT CDoranJob : public CSegmentJob {
public:
    explicit CDoranJob(bool jobFlag);
    ~CDoranJob() override;

    // The request must begin with an 8-byte binary head; no file.
    DWORD SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                     WndMsgTp* progress, int deviceAddress, int portAddress) override;

    // The library-wide 15-bit job id counter: the next id, never 0.
    static WORD NextJobId();
    WORD JobId() const { return m_JobId; }

protected:
    void Do_Starting() override;
    void Do_Finishing() override;

    const char* JobName() const override { return "CDoranJob"; }
    bool ReliableLine() const override { return m_pDoranProtocol->Reliable(); }
    DWORD PduDeadline() const override;
    DWORD BuildSegmentPDU(int index, CGlbMem*& pdu, bool& last, short& number) override;
    DWORD BuildCancelPDU(CGlbMem*& pdu) override;
    ParsedPdu ParseFront() override;
    bool TakePDU() override;
    DWORD BuildAckPDU(CGlbMem*& ack, bool& ours) override;
    DWORD Deliver(const CGlbMem& data) override;
    bool ReplyComplete() const override { return m_ReplyBegun && m_Assembled >= m_TotalSize; }
    DWORD IncompleteReplyCode() const override;

private:
    using Header = CDoranProtocol::Header;

    void ConvertReplyHead();

    CDoranProtocol* m_pDoranProtocol = nullptr;
    WORD m_JobId = 0;
    BYTE m_DataPduType = CDoranProtocol::kData;
    Header m_Rcvd;                      // the PDU in front of the receive buffer
    const BYTE* m_pRcvdData = nullptr;  // its user data, inside the buffer
};
