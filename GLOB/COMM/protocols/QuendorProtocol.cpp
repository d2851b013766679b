/*
 * Frames requests between STX and ETX and searches received bytes for a reply. CheckBuffer walks
 * the STX positions from the front and pairs each with an end, found through the length field or
 * by trying one ETX after another. CheckTelegram and CheckShortAnswer judge such a pair in the ETX
 * search. The verdict leaves twice: as a TgOrder, and as a reply kind in bits 16 to 19 of the
 * caller value, whose low bits choose the search mode.
 */
#include "COMM/protocols/QuendorProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/AsciiTelegram.h"
#include "COMM/protocols/AsciiHex.h"
#include "COMM/protocols/Crc16.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/QuendorResults.h"

#include <cstring>

using namespace comm;

namespace {

constexpr DWORD kShortAnswerLength = 3;
constexpr DWORD kLengthFieldOffset = 8;    // from the STX, two hex characters
constexpr DWORD kLengthFieldOverhead = 12; // telegram length = L + this
constexpr DWORD kNone = ~DWORD(0);

// The sum is kept to 7 bits and lifted out of the control characters, so it can never look like
// STX or ETX. The bytes 0x41 and 0x42 add up to 0x83, masked to 3, which becomes 35.
BYTE SevenBitSum(const BYTE* data, DWORD n)
{
    BYTE s = 0;
    for (DWORD i = 0; i < n; ++i)
        s = BYTE((s + data[i]) & 0x7F);
    return s <= 31 ? BYTE(s + 32) : s;
}

// The result counts from the start of data, not from the search position. A start at or past the
// end gives kNone, so callers may pass the last hit plus one.
DWORD Find(const BYTE* data, DWORD from, DWORD length, BYTE what)
{
    if (from >= length)
        return kNone;
    const void* hit = std::memchr(data + from, what, length - from);
    return hit ? DWORD(static_cast<const BYTE*>(hit) - data) : kNone;
}

// Replaces only the four kind bits; the flags below them survive for the next check.
void SetKind(uint64_t* value, DWORD kind)
{
    *value = (*value & ~(uint64_t(0xF) << CQuendorProtocol::kKindShift)) |
             (uint64_t(kind) << CQuendorProtocol::kKindShift);
}

}  // namespace

CQuendorProtocol::CQuendorProtocol(CPort* port, int id) : CProtocol(port) { m_ProtocolId = id; }

// Six bytes for the CRC id, three for the sum ids.
WORD CQuendorProtocol::NrOfFramingBytes() { return WORD(2 + CheckLength()); }

bool CQuendorProtocol::KickCheckBuffer(BYTE* data, DWORD length, uint64_t)
{
    // An ETX at the end may still be a data byte; this only prompts a check, and CheckBuffer
    // decides.
    return data && length > 0 && data[length - 1] == comm::ascii::kEtx;
}

DWORD CQuendorProtocol::CreateTg(int, void* payload, DWORD n, BYTE* out, DWORD outSize, DWORD& outLength,
                                 uint64_t* callerValue)
{
    outLength = 0;
    if (!payload || n == 0 || !out)
        return kInvalidArgument;
    if (m_ProtocolId != kCrcId && m_ProtocolId != kSumId && m_ProtocolId != kSumExId)
        return kWrongState;
    const DWORD framing = NrOfFramingBytes();
    // The framing is compared first, as the subtraction would wrap for a smaller buffer. Room for
    // the check is demanded even when none is written.
    if (outSize < framing || outSize - framing < n)
        return kInvalidArgument;
    const BYTE* p = static_cast<const BYTE*>(payload);
    DWORD at = 0;
    out[at++] = comm::ascii::kStx;
    std::memcpy(out + at, p, n);
    at += n;
    // The check covers the payload alone, without STX and ETX.
    if (callerValue && (*callerValue & kWithCheck)) {
        if (m_ProtocolId == kCrcId)
            hex::WriteCrcLowFirst(Crc16Kermit(p, n), out + at);
        else
            out[at] = SevenBitSum(p, n);
        at += CheckLength();
    }
    out[at++] = comm::ascii::kEtx;
    outLength = at;
    return kOk;
}

// Needs n to be at least the framing size, or the payload length wraps. CheckTelegram tests this
// beforehand, and a length field gives at least 12.
bool CQuendorProtocol::CheckValid(const BYTE* tg, DWORD n)
{
    const DWORD payload = n - NrOfFramingBytes();
    const BYTE* check = tg + 1 + payload;
    if (m_ProtocolId != kCrcId)
        return check[0] == SevenBitSum(tg + 1, payload);
    WORD received = 0;
    return hex::ReadCrcLowFirst(check, received) && received == Crc16Kermit(tg + 1, payload);
}

bool CQuendorProtocol::CheckShortAnswer(BYTE code, DWORD stx, DWORD length, uint64_t flags, TgOrder& order,
                                        ReplyKind& kind)
{
    // The codes 0x46, 0x4E and 0x58 are answers for id 18 only; with the other ids they end in the
    // error branch.
    const bool more = m_ProtocolId == kSumExId;
    if (code == 0x06 || (more && (code == 0x46 || code == 0x4E))) {
        kind = code == 0x06 ? kAck : code == 0x46 ? kShortF : kShortN;
        // The code byte itself is the payload: with the STX at 0 this is one leading byte, one
        // payload byte and three consumed.
        order = TgOrder::Complete(stx + 1, 1, stx + kShortAnswerLength);
    } else if (code == 0x15) {
        kind = kNak;
        order = TgOrder::Retry(kQuendorNak, length, true, 0);
    } else if (code == 0x6C) {
        kind = kShortL;
        order = TgOrder::Retry(kQuendorBusy, length, true, ProtocolWaits().quendorBusyMs);
    } else if (more && code == 0x58) {
        kind = kShortX;
        order = TgOrder::Retry(kQuendorAnswerX, length, true, 0);
    } else {
        kind = kError;
        if (flags & kEtxInData)
            return false;  // may be the start of a telegram with ETX inside
        order = TgOrder::Retry(kQuendorBadAnswer, length, true, 0);
    }
    return true;
}

bool CQuendorProtocol::CheckTelegram(const BYTE* data, DWORD stx, DWORD etx, DWORD length, uint64_t flags,
                                     TgOrder& order, ReplyKind& kind)
{
    const DWORD n = etx - stx + 1;
    // With ETX allowed in data, an unknown code falls through to the size test below, which
    // rejects three bytes for every id.
    if (n == kShortAnswerLength && CheckShortAnswer(data[stx + 1], stx, length, flags, order, kind))
        return true;
    const DWORD framing = NrOfFramingBytes();
    if (n < framing + 1)
        return false;
    if (CheckValid(data + stx, n)) {
        kind = kTelegram;
        order = TgOrder::Complete(stx + 1, n - framing, stx + n);
        return true;
    }
    // The ETX may have been a data byte, so the caller tries the next one before anything counts
    // as an error.
    if (flags & kEtxInData)
        return false;
    kind = kError;
    order = TgOrder::Retry(kChecksumError, length, true, 0);
    return true;
}

DWORD CQuendorProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    if (!data || length == 0 || !callerValue)
        return kInvalidArgument;
    const uint64_t flags = *callerValue;
    // The length field is used only when both bits are set; kLengthField alone changes nothing.
    const bool lengthMode = (flags & (kEtxInData | kLengthField)) == (kEtxInData | kLengthField);
    const DWORD framing = NrOfFramingBytes();
    DWORD firstStx = kNone;
    ReplyKind kind = kIncomplete;
    for (DWORD stx = Find(data, 0, length, comm::ascii::kStx); stx != kNone; stx = Find(data, stx + 1, length, comm::ascii::kStx)) {
        if (firstStx == kNone)
            firstStx = stx;
        if (stx == length - 1)
            break;
        if (lengthMode) {
            // The length characters have not arrived yet, or this STX is a stray byte; a later STX
            // may still fit.
            if (length - stx <= kLengthFieldOffset + 2)
                continue;
            const int high = hex::Nibble(data[stx + kLengthFieldOffset]);
            const int low = hex::Nibble(data[stx + kLengthFieldOffset + 1]);
            if (high < 0 || low < 0)
                continue;
            // The characters "20" give 32, so the telegram has 44 bytes and its ETX must lie at
            // stx + 43.
            const DWORD n = DWORD(high * 16 + low) + kLengthFieldOverhead;
            if (length - stx < n || data[stx + n - 1] != comm::ascii::kEtx)
                continue;
            if (CheckValid(data + stx, n)) {
                kind = kTelegram;
                order = TgOrder::Complete(stx + 1, n - framing, stx + n);
            } else {
                kind = kError;
                order = TgOrder::Retry(kQuendorBadAnswer, length, true, 0);
            }
            SetKind(callerValue, kind);
            return kOk;
        }
        // The search skips the byte after the STX, so a short answer whose code equals ETX still
        // has its code read as content.
        DWORD etx = Find(data, stx + 2, length, comm::ascii::kEtx);
        // Later STX positions would search only a part of the same range, so none of them can find
        // an ETX either.
        if (etx == kNone)
            break;
        for (; etx != kNone; etx = Find(data, etx + 1, length, comm::ascii::kEtx)) {
            if (CheckTelegram(data, stx, etx, length, flags, order, kind)) {
                SetKind(callerValue, kind);
                return kOk;
            }
        }
    }
    if (firstStx == kNone) {
        SetKind(callerValue, kNoStx);
        order = TgOrder::Drop(kQuendorBadAnswer, length);
    } else {
        // A rejected candidate may have left kError in kind, so the kind is stated anew. Only the
        // bytes before the first STX are dropped; the rest waits for more data.
        SetKind(callerValue, kIncomplete);
        order = TgOrder::Drop(kOk, firstStx);
    }
    return kOk;
}
