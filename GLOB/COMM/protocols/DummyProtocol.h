/*
 * Declares a protocol that adds no framing and allows no retries.
 */
#pragma once

#include "COMM/protocols/Protocol.h"

// Passes bytes through unchanged: every received byte is payload.
class ZEB_EXPORT CDummyProtocol : public CProtocol {
public:
    static constexpr int kId = 15;

    explicit CDummyProtocol(CPort* port);

    WORD NrOfFramingBytes() override { return 0; }
    WORD MaxNrRetries() override { return 0; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    // No byte marks the end of a telegram here, so whatever has arrived is ready to be checked,
    // whatever its length or content.
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override { return true; }
};
