#pragma once

#include "COMM/protocols/Protocol.h"

class CGlbMem;

// The data concentrator's PDU framing: STX, a 30-character ASCII-hex header,
// the user data, then (unless the transport is reliable) four CRC characters
// and ETX. Requests travel as numbered segments of SegmentSize() bytes.
class ZEB_EXPORT CDoranProtocol : public CProtocol {
public:
    static constexpr int kId = 0;
    static constexpr int kOtherId = 1;
    static constexpr DWORD kHeaderChars = 30;
    // The largest segment any transport uses; a longer data length is no header.
    static constexpr DWORD kMaxDataLength = 32000;

    enum PduType : BYTE { kAck = 1, kData = 2, kDeviceTgReq = 3, kData2 = 4, kCancel = 5, kAlive = 6 };

    struct Header {
        BYTE type = 0;
        WORD jobId = 0;
        WORD ackNumber = 0;
        WORD pduNumber = 0;
        DWORD totalSize = 0;
        DWORD dataLength = 0;
    };

    explicit CDoranProtocol(CPort* port);

    bool Reliable() const { return m_Reliable; }
    DWORD SegmentSize() const { return m_SegmentSize; }

    WORD NrOfFramingBytes() override { return m_Reliable ? 1 : 6; }
    WORD MaxNrRetries() override { return 2; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override;

    // Reads the 30 header characters; false on a character that is no hex digit.
    static bool ParseHeader(const BYTE* chars, Header& header);

    // Segment k (from 1) of request as a framed PDU; last tells whether it
    // reaches the request's end. 257 without memory.
    DWORD CreateRequestPDU(BYTE type, WORD jobId, WORD ackNumber, const CGlbMem& request, int k,
                           CGlbMem*& pdu, bool& last);
    DWORD CreateAckPDU(WORD jobId, WORD ackNumber, WORD nextExpected, CGlbMem*& pdu);
    DWORD CreateCancelPDU(WORD jobId, CGlbMem*& pdu);

protected:
    // For tests of the framing on either kind of line.
    CDoranProtocol(bool reliable, DWORD segmentSize);

private:
    DWORD CreatePDU(const Header& header, const BYTE* data, CGlbMem*& pdu);

    bool m_Reliable = false;
    DWORD m_SegmentSize = 1024;
};
