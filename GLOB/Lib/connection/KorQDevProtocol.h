#pragma once

#include "COMM/protocols/KorQASCIIProtocol.h"

#include <atomic>

// The recorders' telegram as the device connections read it. Where the device
// checks an answer (identification, online values, file requests and a file's
// end), one whose letter answers another command is the late answer of an
// earlier exchange that timed out: it is dropped, and the exchange waits on
// for its own answer. Every other command takes the answer that comes,
// unless it is the answer to the command of an exchange that ended without
// its answer (cancelled or timed out): that one is late, whatever the timing.
class CKorQDevProtocol : public CKorQASCIIExProtocol {
public:
    explicit CKorQDevProtocol(CPort* port) : CKorQASCIIExProtocol(port) {}

    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;

private:
    std::atomic<BYTE> m_Expected{0};  // letter of the checked answer awaited; 0: none checked
    std::atomic<BYTE> m_Sent{0};      // command letter of the last request (lower case)
    std::atomic<bool> m_Answered{true};  // whether an answer to it came
    std::atomic<BYTE> m_Owed{0};      // command letter of the request before, unanswered; 0: none
};
