#pragma once

#include "COMM/protocols/Protocol.h"

class COutDataSource;

// The recorders' Profibus telegram: a 3-byte header (sequence byte and bytes
// 1 and 2 of the caller value), then the payload. The answer echoes the
// sequence, carries a status below 16 in byte 1 and echoes byte 2.
class ZEB_EXPORT CKorQPBProtocol : public CProtocol {
public:
    static constexpr int kId = 98;

    explicit CKorQPBProtocol(CPort* port);

    WORD NrOfFramingBytes() override { return kHeaderBytes; }
    WORD MaxNrRetries() override { return 0; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    // The Profibus port delivers whole answers; the job checks after each read.
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override { return false; }

private:
    static constexpr WORD kHeaderBytes = 3;

    COutDataSource* m_pPort = nullptr;  // null when the port is of another class
};
