#pragma once

#include "COMM/protocols/Protocol.h"

#include <vector>

class CGlbMem;

// The KorvenR recorders' PDUs: STX, a mode byte, a 12-byte head, the data,
// then (unless the transport is reliable) a CRC and ETX. On links that need
// printable characters head, data and CRC go 6-bit coded.
class ZEB_EXPORT CKorvenRProtocol : public CProtocol {
public:
    static constexpr int kId = 64;
    static constexpr DWORD kHeadBytes = 12;
    static constexpr DWORD kDescriptorBytes = 36;         // at the start of segment 0
    static constexpr DWORD kRequestDescriptorBytes = 24;  // the caller's part of it
    static constexpr DWORD kMaxLineDataLength = 2101;     // on a line that is not reliable

    enum PduType : BYTE { kAck = 1, kData = 2, kFault = 3, kAbort = 4 };
    enum ParseResult : DWORD { kPdu = 0, kIncomplete = 900, kInvalid = 901, kNoStx = 902 };

    struct Head {
        BYTE type = 0;
        BYTE flag = 0;        // last segment of a request; 1 in a cancel
        WORD jobId = 0;
        WORD number = 0;      // segment number, or the PDU an ACK acknowledges
        WORD word8 = 0;       // an ACK's next expected number, a fault's code
        WORD dataLength = 0;
    };

    // The parts of segment 0's data.
    struct FirstSegment {
        const BYTE* descriptor = nullptr;  // kDescriptorBytes
        DWORD totalSize = 0;
        const BYTE* name = nullptr;
        DWORD nameLength = 0;              // with its NUL; 0: no name
        const BYTE* data = nullptr;
        DWORD dataLength = 0;
    };

    explicit CKorvenRProtocol(CPort* port);

    bool Reliable() const { return m_Reliable; }
    bool Coded() const { return m_Coded; }
    DWORD SegmentSize() const { return m_Reliable ? 2000 : 1000; }

    WORD NrOfFramingBytes() override;
    WORD MaxNrRetries() override { return m_Reliable ? 0 : 2; }
    DWORD OutputDataSize(DWORD payloadLength) override;
    // The job frames and parses its PDUs itself: these two are illegal calls.
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override;

    // A framed PDU; ACKs carry CRC and ETX on every transport. 257 without memory.
    DWORD CreatePDU(const Head& head, const BYTE* data, DWORD n, CGlbMem*& pdu);
    // The PDU at the start of buf; data points at its data (coded ones
    // decoded, valid until the next call); consumed counts an ETX that
    // follows the CRC.
    ParseResult ParsePDU(BYTE* buf, DWORD length, Head& head, const BYTE*& data, DWORD& consumed);
    // Segment 0's descriptor, name and data; false when its lengths do not
    // fit the segment.
    static bool SplitFirstSegment(const BYTE* data, DWORD n, FirstSegment& parts);

protected:
    // For tests of the framing on each kind of line.
    CKorvenRProtocol(bool reliable, bool coded);

private:
    bool m_Reliable = false;
    bool m_Coded = false;
    std::vector<BYTE> m_Decoded;
};
