/*
 * Implements a pass-through protocol: received bytes are reported complete at once, and outgoing
 * ones are copied as they are.
 */
#include "COMM/protocols/DummyProtocol.h"

#include "COMM/core/CommResults.h"

#include <cstring>

CDummyProtocol::CDummyProtocol(CPort* port) : CProtocol(port) { m_ProtocolId = kId; }

DWORD CDummyProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    // An empty buffer also counts as complete, with an empty payload.
    order = TgOrder::Complete(0, length, length);
    return comm::kOk;
}

DWORD CDummyProtocol::CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out,
                               DWORD outSize, DWORD& outLength, uint64_t* callerValue)
{
    // An empty payload is refused, as there would be nothing to send.
    if (!payload || payloadLength == 0 || !out || outSize < payloadLength)
        return comm::kInvalidArgument;
    std::memcpy(out, payload, payloadLength);
    outLength = payloadLength;
    return comm::kOk;
}
