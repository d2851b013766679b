#pragma once

#include "COMM/protocols/KorvenRProtocol.h"
#include "COMM/window/SegmentJob.h"

#include <memory>
#include <string>

class CMMFile;

// The connection to a KorvenR recorder: a window of three send slots.
class ZEB_EXPORT CKorvenRConnection : public CSlWConnection {
public:
    using CSlWConnection::Init;
    DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress) override;

protected:
    CJob* CreateJob(bool jobFlag) override;
};

// One request to a KorvenR recorder: a 24-byte request descriptor, the data
// and optionally a file appended, out as segments; the reply comes back in
// order, into the record's reply or into a temporary file it names.
class ZEB_EXPORT CKorvenRJob : public CSegmentJob {
public:
    explicit CKorvenRJob(bool jobFlag);
    ~CKorvenRJob() override;

    DWORD SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                     WndMsgTp* progress, int deviceAddress, int portAddress) override;

    // The library-wide 15-bit job id counter of this protocol: the next id, never 0.
    static WORD NextJobId();

protected:
    void Do_Starting() override;
    void Do_Finishing() override;

    const char* JobName() const override { return "CKorvenRJob"; }
    bool ReliableLine() const override { return m_pKorvenRProtocol->Reliable(); }
    DWORD PduDeadline() const override;
    DWORD BuildSegmentPDU(int index, CGlbMem*& pdu, bool& last, short& number) override;
    DWORD BuildCancelPDU(CGlbMem*& pdu) override;
    ParsedPdu ParseFront() override;
    bool TakePDU() override;
    DWORD BuildAckPDU(CGlbMem*& ack, bool& ours) override;
    DWORD Deliver(const CGlbMem& data) override;
    bool ReplyComplete() const override { return m_ReplyBegun && m_LastSeen; }
    DWORD IncompleteReplyCode() const override;

private:
    using Head = CKorvenRProtocol::Head;

    DWORD AppendFile();
    void ProcessPDU(const Head& h, const BYTE* data);
    void TakeReplySegment(const Head& h, const BYTE* data);
    void GiveReplyHead();
    void DeleteRequestFile();

    CKorvenRProtocol* m_pKorvenRProtocol = nullptr;
    WORD m_JobId = 0;
    std::string m_Name;                                   // the descriptor's name, with a file
    BYTE m_Descriptor[CKorvenRProtocol::kRequestDescriptorBytes] = {};  // the request's
    BYTE m_ReplyDescriptor[CKorvenRProtocol::kRequestDescriptorBytes] = {};
    bool m_LastSeen = false;
    Head m_Rcvd;                        // the PDU in front of the receive buffer
    const BYTE* m_pRcvdData = nullptr;  // its data, inside the buffer
    std::unique_ptr<CMMFile> m_pReplyFile;
};
