#pragma once

#include "COMM/protocols/KorQASCIIProtocol.h"

#include <atomic>

// The recorders' telegram as the device connections read it. Where the device
// checks an answer (identification, online values, file requests and a file's
// end), one whose letter answers another command is the late answer of an
// earlier exchange that timed out: it is dropped, and the exchange waits on
// for its own answer. Every other command takes the answer that comes.
class CKorQDevProtocol : public CKorQASCIIExProtocol {
public:
    explicit CKorQDevProtocol(CPort* port) : CKorQASCIIExProtocol(port) {}

    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;

private:
    std::atomic<BYTE> m_Expected{0};  // letter of the checked answer awaited; 0: none checked
};
