/*
 * Turns payloads into ASCII telegrams and back, leaving layout and checksum to WriteTelegram and
 * ChkTgIntern. CheckBuffer finds the first STX, has the bytes from there on judged, and translates
 * the verdict into an order to wait, retry or deliver. The two telegram forms differ in the number
 * of length digits, a member that the derived class changes in its constructors.
 */
#include "COMM/protocols/KorQASCIIProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/AsciiTelegram.h"
#include "WVS/log/Log.h"

#include <algorithm>

using namespace comm;
using namespace comm::ascii;

namespace {
constexpr WORD kDefaultRetries = 2;
constexpr DWORD kDefaultBusyWaitMs = 100;
constexpr BYTE kBusyCommand = 'b';
}  // namespace

CKorQASCIIProtocol::CKorQASCIIProtocol(CPort* port)
    : CProtocol(port), m_Retries(kDefaultRetries), m_BusyWait(kDefaultBusyWaitMs)
{
    m_ProtocolId = kId;
}

CKorQASCIIProtocol::CKorQASCIIProtocol(WORD retries, DWORD busyWait)
    : CProtocol(nullptr), m_Retries(retries), m_BusyWait(busyWait)
{
    m_ProtocolId = kId;
}

WORD CKorQASCIIProtocol::NrOfFramingBytes() { return WORD(kFramingBytes); }

int CKorQASCIIProtocol::GetPDUTerminatingChar() { return kEtx; }

DWORD CKorQASCIIProtocol::CreateTg(int deviceAddress, void* payload, DWORD n, BYTE* out, DWORD outSize,
                                   DWORD& outLength, uint64_t*)
{
    if (!payload || !out || n == 0 || outSize < n + kFramingBytes)
        return kBufferTooSmall;
    // The payload brings its own length field: with three digits, five bytes holding 000 pass the
    // check below, while the same five holding 002 are refused as incomplete.
    WriteTelegram(deviceAddress, static_cast<const BYTE*>(payload), n, out);
    outLength = n + kFramingBytes;
    // A telegram our own check rejects would only come back as a time-out.
    if (ChkTgIntern(out, outLength, m_LengthDigits).state != kComplete) {
        zebutil::LogMsgLn("ASCIIProt::CreateTg - Illegal PDU created");
        outLength = 0;
        return kBufferTooSmall;
    }
    return kOk;
}

DWORD CKorQASCIIProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue)
{
    // Cleared first, so a non-zero address can only come from a complete telegram.
    if (callerValue)
        *callerValue = 0;
    const BYTE* end = data ? data + length : nullptr;
    const BYTE* stx = data ? std::find(static_cast<const BYTE*>(data), end, kStx) : nullptr;
    if (!data || stx == end) {
        order = TgOrder::Drop(kInvalidTelegram, length);
        return kOk;
    }
    const DWORD i = DWORD(stx - data);
    const TgCheck check = ChkTgIntern(stx, length - i, m_LengthDigits);
    switch (check.state) {
    case kTooShort:
    case kIncomplete:
        // Bytes before the STX go; the beginning of the telegram stays and waits for more.
        order = TgOrder::Drop(kOk, i);
        break;
    case kInvalid:
        // With a wrong checksum the length field was readable, so the telegram is skipped up to
        // its checksum; otherwise only the STX goes and the search can resume behind it.
        order = check.checksumError ? TgOrder::Retry(kChecksumError, i + check.TelegramLength(), true, 0)
                                    : TgOrder::Retry(kInvalidTelegram, i + 1, true, 0);
        break;
    case kComplete:
        if (callerValue)
            *callerValue = BYTE(check.address);
        // A busy answer is a valid telegram, so it is consumed whole and the wait time goes into
        // the retry order.
        if (check.command == kBusyCommand)
            order = TgOrder::Retry(kDeviceBusy, i + check.TelegramLength(), true, m_BusyWait);
        else
            order = TgOrder::Complete(i + kPayloadOffset, check.payloadLength, i + check.TelegramLength());
        break;
    }
    return kOk;
}

bool CKorQASCIIProtocol::KickCheckBuffer(BYTE* data, DWORD length, uint64_t)
{
    return data && length > 0 && data[length - 1] == kEtx;
}

CKorQASCIIExProtocol::CKorQASCIIExProtocol(CPort* port) : CKorQASCIIProtocol(port)
{
    // The base part has already set its own id and three digits, so both are overwritten here.
    m_ProtocolId = kId;
    m_LengthDigits = 4;
}

CKorQASCIIExProtocol::CKorQASCIIExProtocol(WORD retries, DWORD busyWait) : CKorQASCIIProtocol(retries, busyWait)
{
    m_ProtocolId = kId;
    m_LengthDigits = 4;
}
