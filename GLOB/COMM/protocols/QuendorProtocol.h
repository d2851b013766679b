#pragma once

#include "COMM/protocols/Protocol.h"

// The Quendor fault recorders' telegrams: STX, payload, check, ETX, or a short
// answer of one code byte. Id 16 checks with a CRC written as four hex
// characters, ids 17 and 18 with a 7-bit sum; id 18 knows more short answers.
// Bits of the caller value steer the exchange; the reply kind goes back there.
class ZEB_EXPORT CQuendorProtocol : public CProtocol {
public:
    static constexpr int kCrcId = 16;
    static constexpr int kSumId = 17;
    static constexpr int kSumExId = 18;

    // Caller value bits (low 32 bits).
    static constexpr uint64_t kWithCheck = 0x1;
    static constexpr uint64_t kEtxInData = 0x2;
    static constexpr uint64_t kLengthField = 0x4;  // with kEtxInData
    static constexpr int kKindShift = 16;
    enum ReplyKind : DWORD {
        kNak = 1, kAck, kShortL, kShortF, kShortN, kShortX, kTelegram, kError, kNoStx, kIncomplete
    };

    CQuendorProtocol(CPort* port, int id);

    WORD NrOfFramingBytes() override;
    WORD MaxNrRetries() override { return 4; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override;

private:
    // The verdict on the telegram data[stx..etx], or false to look further.
    bool CheckTelegram(const BYTE* data, DWORD stx, DWORD etx, DWORD length, uint64_t flags, TgOrder& order,
                       ReplyKind& kind);
    bool CheckShortAnswer(BYTE code, DWORD stx, DWORD length, uint64_t flags, TgOrder& order, ReplyKind& kind);
    bool CheckValid(const BYTE* telegram, DWORD telegramLength);
    DWORD CheckLength() const { return m_ProtocolId == kCrcId ? 4 : 1; }
};
