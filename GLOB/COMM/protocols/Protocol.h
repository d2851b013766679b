#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/protocols/TgOrder.h"
#include "PLATFORM/Export.h"

#include <cstdint>

class CPort;

// A telegram protocol: frames requests and recognises telegrams in received
// bytes. One object belongs to one connection, which deletes it.
class ZEB_EXPORT CProtocol {
public:
    virtual ~CProtocol() = default;
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;

    // Bytes that framing adds to the payload.
    virtual WORD NrOfFramingBytes() = 0;
    virtual WORD MaxNrRetries() = 0;
    // Payload size after any conversion.
    virtual DWORD OutputDataSize(DWORD payloadLength) { return payloadLength; }
    virtual DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) = 0;
    // 0 success, 1 output buffer too small, other codes errors.
    virtual DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out,
                           DWORD outSize, DWORD& outLength, uint64_t* callerValue) = 0;
    // True: check the received bytes now, without reading further.
    virtual bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) { return false; }
    // The byte at whose arrival the port signals data; negative for none.
    virtual int GetPDUTerminatingChar() { return 3; }

    void GetInfo(int& id) const { id = m_ProtocolId; }

    // Makes the protocol of an id; 259 for an unknown id (p stays null).
    static DWORD ConstructProtocol(int id, CPort* port, CProtocol*& p);

protected:
    explicit CProtocol(CPort* port) {}

    int m_ProtocolId = -1;
};
