/*
 * Matches answers to requests by a sequence byte kept in the caller value. CreateTg chooses the
 * byte, stores it there and copies the low three bytes of the value in front of the payload.
 * CheckBuffer compares an answer with the same value and writes the status into it, so the caller
 * must carry the value unchanged from one call to the other.
 */
#include "COMM/protocols/KorQPBProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/seams/PortFeatures.h"

#include <cstring>

using namespace comm;

namespace {

constexpr BYTE kStatusLimit = 16;
constexpr WORD kOutDataSize = 256;

BYTE ValueByte(uint64_t value, int i) { return BYTE(value >> (8 * i)); }

// Replaces one byte and keeps the rest: 0x030201 with i = 1 and b = 0x0A becomes 0x030A01.
void SetValueByte(uint64_t& value, int i, BYTE b)
{
    value = (value & ~(uint64_t(0xFF) << (8 * i))) | (uint64_t(b) << (8 * i));
}

}  // namespace

CKorQPBProtocol::CKorQPBProtocol(CPort* port) : CProtocol(port), m_pPort(dynamic_cast<COutDataSource*>(port))
{
    m_ProtocolId = kId;
}

DWORD CKorQPBProtocol::CreateTg(int deviceAddress, void* payload, DWORD n, BYTE* out, DWORD outSize,
                                DWORD& outLength, uint64_t* callerValue)
{
    outLength = 0;
    if (outSize < n + kHeaderBytes)
        return 1;
    if (!out || (n > 0 && !payload))
        return kInvalidArgument;
    const DWORD tick = Now();
    // Starting value from the clock, kept when the port offers no output data to read.
    BYTE sequence = BYTE(tick ^ (tick >> 8));
    if (m_pPort) {
        BYTE current[kOutDataSize];
        WORD length = kOutDataSize;
        if (m_pPort->GetOutData(BYTE(deviceAddress), current, length) == kOk && length > 2)
            sequence = current[0];
    }
    // Never 0, and never what the slave shows now, so the answer is told apart.
    do
        ++sequence;
    while (sequence == 0);
    uint64_t local = 0;
    uint64_t& value = callerValue ? *callerValue : local;
    SetValueByte(value, 0, sequence);
    for (int i = 0; i < kHeaderBytes; ++i)
        out[i] = ValueByte(value, i);
    if (n > 0)
        std::memcpy(out + kHeaderBytes, payload, n);
    outLength = n + kHeaderBytes;
    return kOk;
}

DWORD CKorQPBProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    if (!data || length < kHeaderBytes) {
        // Nothing is dropped, so a partial header can still be completed.
        order = TgOrder::Drop(kOk, 0);
        return kOk;
    }
    const uint64_t value = callerValue ? *callerValue : 0;
    if (data[0] == ValueByte(value, 0) && data[2] == ValueByte(value, 2) && data[1] < kStatusLimit) {
        if (callerValue) {
            SetValueByte(*callerValue, 1, data[1]);
            SetValueByte(*callerValue, 2, data[2]);
        }
        order = TgOrder::Complete(kHeaderBytes, length - kHeaderBytes, length);
    } else {
        // An answer to another request, or one with a status of 16 or more, is discarded whole.
        order = TgOrder::Drop(kOk, length);
    }
    return kOk;
}
