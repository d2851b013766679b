/*
 * Builds link layer requests and judges the answers. A request without user data becomes a fixed
 * frame of five bytes, one with user data a variable frame. CheckBuffer skips to a start byte,
 * tests the frame's form and checksum, and passes a whole frame to Answer, which stores its
 * control field and address and turns the function code into a verdict. The request's control
 * field must still be in byte 0 of the caller value when the answer is checked, as it decides
 * whether the single character counts.
 */
#include "COMM/protocols/VdEWProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/VdEWResults.h"
#include "COMM/seams/PortFeatures.h"
#include "WVS/log/Log.h"

#include <cstring>

using namespace comm;

namespace {

constexpr BYTE kFixedStart = 0x10;
constexpr BYTE kVariableStart = 0x68;
constexpr BYTE kStop = 0x16;
constexpr BYTE kSingleChar = 0xE5;
constexpr DWORD kFixedLength = 5;
constexpr DWORD kVariableHead = 8;  // the shortest variable frame to look at
constexpr BYTE kPrm = 0x40;
constexpr BYTE kDfc = 0x10;
constexpr DWORD kBusyWaitMs = 50;

constexpr BYTE kBroadcast = 0xFF;
constexpr BYTE kSendNoReply = 4;

// The sum is taken modulo 256: 0xFF and 0x02 give 0x01.
BYTE VdEWSum(const BYTE* data, DWORD n)
{
    BYTE s = 0;
    for (DWORD i = 0; i < n; ++i)
        s = BYTE(s + data[i]);
    return s;
}

// Index 0 is the lowest byte; the other seven keep their values.
void SetByte(uint64_t* value, int index, BYTE b)
{
    *value = (*value & ~(uint64_t(0xFF) << (8 * index))) | (uint64_t(b) << (8 * index));
}

// Function codes whose request the single character may answer.
bool SingleCharAllowed(BYTE functionCode)
{
    switch (functionCode) {
    case 0: case 3: case 7: case 9: case 10: case 11:
        return true;
    default:
        return false;
    }
}

}  // namespace

CVdEWProtocol::CVdEWProtocol(CPort* port, int id) : CProtocol(port)
{
    m_ProtocolId = id;
    // The single-character answer does not end in 0x16: every byte must wake the port.
    if (CAnyCharTrigger* trigger = dynamic_cast<CAnyCharTrigger*>(port))
        trigger->TriggerOnAnyChar();
}

bool CVdEWProtocol::KickCheckBuffer(BYTE* data, DWORD length, uint64_t)
{
    // Both values can also occur inside a frame. An early check does no harm to a partial frame,
    // since CheckBuffer keeps it from its start byte on.
    return data && length > 0 && (data[length - 1] == kStop || data[length - 1] == kSingleChar);
}

DWORD CVdEWProtocol::CreateTg(int deviceAddress, void* payload, DWORD n, BYTE* out, DWORD outSize,
                              DWORD& outLength, uint64_t* callerValue)
{
    outLength = 0;
    // A job hands an empty request over as a null pointer: the fixed frame needs none.
    if ((!payload && n > 0) || !out || !callerValue || outSize < NrOfFramingBytes() ||
        outSize - NrOfFramingBytes() < n || n > 253)
        return kInvalidArgument;
    const BYTE c = BYTE(*callerValue);
    // A send without reply goes to the broadcast address, whatever device address was passed.
    const BYTE a = (c & 0x0F) == kSendNoReply ? kBroadcast : BYTE(deviceAddress);
    const BYTE* user = static_cast<const BYTE*>(payload);
    if (n == 0) {
        // With control field 0x49 and address 1 the frame is 10 49 01 4A 16.
        const BYTE frame[] = {kFixedStart, c, a, BYTE(c + a), kStop};
        std::memcpy(out, frame, sizeof frame);
        outLength = sizeof frame;
        return kOk;
    }
    // The length byte counts C and A besides the user data, so the limit of 253 user bytes brings
    // it to exactly 255.
    const BYTE l = BYTE(n + 2);
    out[0] = kVariableStart;
    out[1] = l;
    out[2] = l;
    out[3] = kVariableStart;
    out[4] = c;
    out[5] = a;
    std::memcpy(out + 6, user, n);
    // The sum covers C, A and the user data, not the four header bytes.
    out[6 + n] = BYTE(c + a + VdEWSum(user, n));
    out[7 + n] = kStop;
    outLength = n + 8;
    return kOk;
}

TgOrder CVdEWProtocol::Answer(const BYTE* data, DWORD s, DWORD frameLength, DWORD userOffset, DWORD userLength,
                              DWORD length, uint64_t* callerValue)
{
    // C and A stand directly before the user data: at 1 and 2 in a fixed frame (offset 3), at 4
    // and 5 in a variable one (offset 6). They are stored before the verdict, so the caller can
    // read them after a retry or an error as well.
    const BYTE c = data[s + userOffset - 2];
    SetByte(callerValue, 1, c);
    SetByte(callerValue, 2, kReceived | kFrameAnswer);
    SetByte(callerValue, 3, data[s + userOffset - 1]);
    if (c & kPrm)
        zebutil::LogMsgLn("CVdEWProtocol::CheckTgBuffer - Primary Bit set by Secondary");
    const BYTE functionCode = c & 0x0F;
    const bool dfc = (c & kDfc) != 0;
    // While DFC is clear the request is worth repeating after a short wait, and only the bytes up
    // to the frame's end are dropped. With DFC set the same codes give up and drop the whole
    // buffer.
    if ((functionCode == 1 || functionCode == 14) && !dfc)
        return TgOrder::Retry(kVdEWBusy, s + frameLength, true, kBusyWaitMs);
    if (functionCode == 1)
        return TgOrder::GiveUp(kVdEWBusy, length);
    if (functionCode == 14)
        return TgOrder::GiveUp(kVdEWNotFunctioning, length);
    if (functionCode == 15)
        return TgOrder::GiveUp(kVdEWNotImplemented, length);
    // A variable frame at 0 with length byte 10 yields 6 leading bytes, 8 of payload and 16
    // consumed.
    return TgOrder::Complete(s + userOffset, userLength, s + frameLength);
}

DWORD CVdEWProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    if (!data || !callerValue)
        return kInvalidArgument;
    // Clears what an earlier answer left in the upper half and in the status byte. With no bytes
    // received the caller value stays untouched.
    if (length > 0) {
        *callerValue &= 0xFFFFFFFFu;
        SetByte(callerValue, 2, kReceived);
    }
    const BYTE requestFunction = BYTE(*callerValue) & 0x0F;
    // The character counts only when it is alone in the buffer and the request permits it;
    // otherwise the search below skips it like noise.
    if (SingleCharAllowed(requestFunction) && length == 1 && data[0] == kSingleChar) {
        order = TgOrder::Complete(1, 0, 1);
        SetByte(callerValue, 2, kReceived | kSingleCharAnswer);
        return kOk;
    }
    DWORD s = 0;
    while (s < length && data[s] != kFixedStart && data[s] != kVariableStart)
        ++s;
    if (s == length) {
        order = TgOrder::Drop(kVdEWNoStart, length);
        return kOk;
    }
    const DWORD there = length - s;
    const BYTE* f = data + s;
    // Drops the noise and the false start byte but nothing after it, so a real start further on is
    // not lost.
    const TgOrder malformed = TgOrder::Retry(kVdEWMalformedFrame, s + 1, true, 0);
    if (f[0] == kFixedStart) {
        if (there < kFixedLength)
            order = TgOrder::Drop(kOk, s);
        else if (f[4] != kStop)
            order = malformed;
        else if (f[3] != BYTE(f[1] + f[2]))
            order = TgOrder::Retry(kVdEWChecksumError, s + kFixedLength, true, 0);
        else
            order = Answer(data, s, kFixedLength, 3, 0, length, callerValue);
        return kOk;
    }
    // Even the smallest valid variable frame, with length byte 2, has 8 bytes; until then only the
    // noise in front goes.
    if (there < kVariableHead) {
        order = TgOrder::Drop(kOk, s);
        return kOk;
    }
    // The whole frame has l + 6 bytes: for 5 the sum is at f[9], the stop byte at f[10], and 3
    // user bytes remain. The header is tested before the size, so a damaged length is not waited
    // for.
    const DWORD l = f[1];
    // Below 2 the frame has no room for C and A: its user data length would wrap.
    if (f[3] != kVariableStart || f[2] != l || l < 2)
        order = malformed;
    else if (there < l + 6)
        order = TgOrder::Drop(kOk, s);
    else if (f[l + 5] != kStop)
        order = malformed;
    else if (f[l + 4] != VdEWSum(f + 4, l))
        order = TgOrder::Retry(kVdEWChecksumError, s + l + 6, true, 0);
    else
        order = Answer(data, s, l + 6, 6, l - 2, length, callerValue);
    return kOk;
}
