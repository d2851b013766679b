#pragma once

#include "COMM/protocols/KorQASCIIProtocol.h"

#include <atomic>

// The recorders' telegram as the device connections read it: an answer whose
// letter answers another command than the one asked is the late answer of an
// earlier exchange that timed out. It is dropped, and the exchange waits on
// for its own answer.
class CKorQDevProtocol : public CKorQASCIIExProtocol {
public:
    explicit CKorQDevProtocol(CPort* port) : CKorQASCIIExProtocol(port) {}

    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;

private:
    std::atomic<BYTE> m_Asked{0};  // command letter of the request on its way
};
