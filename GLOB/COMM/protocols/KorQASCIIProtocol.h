#pragma once

#include "COMM/protocols/Protocol.h"

// The recorders' ASCII telegram: STX, two hex address digits, the payload
// (command, decimal length field, data), three decimal checksum digits, ETX.
// Id 96 has three length digits.
class ZEB_EXPORT CKorQASCIIProtocol : public CProtocol {
public:
    static constexpr int kId = 96;

    explicit CKorQASCIIProtocol(CPort* port);
    CKorQASCIIProtocol(WORD retries, DWORD busyWait);

    WORD NrOfFramingBytes() override;
    WORD MaxNrRetries() override { return m_Retries; }
    DWORD OutputDataSize(DWORD payloadLength) override { return payloadLength; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override;
    int GetPDUTerminatingChar() override;

protected:
    WORD m_Retries = 2;
    DWORD m_BusyWait = 100;
    WORD m_LengthDigits = 3;
};

// The same telegram with four length digits: what the device connections use.
class ZEB_EXPORT CKorQASCIIExProtocol : public CKorQASCIIProtocol {
public:
    static constexpr int kId = 97;

    explicit CKorQASCIIExProtocol(CPort* port);
    CKorQASCIIExProtocol(WORD retries, DWORD busyWait);
};
