#pragma once

#include "COMM/protocols/Protocol.h"

// The VDEW link layer: IEC 60870-5 FT 1.2 frames with this system as the
// primary station. Byte 0 of the caller value is the request's control field;
// the answer's control field, status and address land in bytes 1 to 3.
class ZEB_EXPORT CVdEWProtocol : public CProtocol {
public:
    static constexpr int kId = 48;
    static constexpr int kOtherId = 49;

    // Byte 2 of the caller value.
    static constexpr BYTE kReceived = 0x80;
    static constexpr BYTE kSingleCharAnswer = 1;
    static constexpr BYTE kFrameAnswer = 2;

    CVdEWProtocol(CPort* port, int id);

    WORD NrOfFramingBytes() override { return 8; }
    WORD MaxNrRetries() override { return 1; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override;
    int GetPDUTerminatingChar() override { return 0x16; }

private:
    // The verdict on the frame at s, once it is known to be whole.
    TgOrder Answer(const BYTE* data, DWORD s, DWORD frameLength, DWORD userOffset, DWORD userLength, DWORD length,
                   uint64_t* callerValue);
};
