/*
 * Builds and recognises the frames that carry packet parts over a byte stream. CreateTg writes a
 * frame around a payload, while ExtractPacket lets CheckBuffer judge the received bytes and then
 * carries out its order, either dropping bytes or cutting out one payload. CheckBuffer searches
 * for a start byte, decides the format from the flags, verifies the length and then the CRC, and
 * asks for no more bytes than each step needs. It uses the object's work buffer and last head, so
 * one object can check only one buffer at a time.
 */
#include "COMM/redirector/RedirProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/PortTypes.h"
#include "COMM/protocols/Crc16.h"
#include "WVS/convert/CommASCIIBinConv.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

using namespace comm;

namespace {

constexpr DWORD kHeadSize = 8;
constexpr DWORD kLinkOffset = 3;          // link bytes, length, payload and CRC follow
constexpr BYTE kFlagsBase = 0x40;
constexpr BYTE kFlagsAscii = 0x07;
constexpr BYTE kFlagsShort = 0x38;
constexpr DWORD kShortLimit = 255;
constexpr DWORD kShortHeadRead = 5;       // link bytes and length
// Three link bytes and two length bytes, followed by the first six bytes of the payload.
constexpr DWORD kLongHeadRead = 11;       // and the part head's type, number and length
constexpr DWORD kMaxCount = 0x7FFFFFFF;

BYTE ProtocolHeadByte(uint64_t head, int k) { return BYTE(head >> (8 * k)); }

void SetHeadByte(uint64_t& head, int k, BYTE value)
{
    head = (head & ~(uint64_t(0xFF) << (8 * k))) | (uint64_t(value) << (8 * k));
}

uint64_t HeadFrom(const BYTE* bytes)
{
    uint64_t head = 0;
    for (int k = 0; k < int(kHeadSize); ++k)
        head |= uint64_t(bytes[k]) << (8 * k);
    return head;
}

// Each flag travels three times; two of three decide.
bool Majority(BYTE threeBits) { return std::popcount(unsigned(threeBits & 7)) >= 2; }

}  // namespace

CRedirProtocol::CRedirProtocol(CPort* port) : CProtocol(port)
{
    // Packing is skipped on TCP even if the port asks for it. If the converter cannot be made, the
    // object goes on in binary mode.
    if (port == nullptr)
        return;
    DWORD flags = port->GetPropertyFlags(nullptr);
    if ((flags & kPropAsciiConversion) && !(flags & kPropTcp) && !CreateASCIIConvObject())
        zebutil::LogMsgLn(1, "CRedirProtocol::CreateASCIIConvObject - Failed to create ASCII conversion object!");
}

CRedirProtocol::~CRedirProtocol() = default;

bool CRedirProtocol::CreateASCIIConvObject()
{
    if (!m_pConv)
        m_pConv.reset(new (std::nothrow) CCommASCIIBinConv);
    return m_pConv != nullptr;
}

WORD CRedirProtocol::NrOfFramingBytes()
{
    return WORD(OutputDataSize(0));
}

DWORD CRedirProtocol::OutputDataSize(DWORD n)
{
    // The packed stretch is n + 7 bytes long: three link bytes, two length bytes, the payload and
    // two CRC bytes. The 4 added are the three bytes before it and the end byte. Unpacked, a
    // payload of 300 needs 311.
    if (m_pConv)
        return DWORD(m_pConv->ASCIISize(int(n + 7))) + 4;
    return n + 11;
}

bool CRedirProtocol::KickCheckBuffer(BYTE* data, DWORD count, uint64_t)
{
    // A cheap hint that a check may be worthwhile: an end byte can also occur inside a payload, so
    // CheckBuffer still has to decide.
    return data != nullptr && count != 0 && (data[count - 1] == kEndByte || count >= kHeadSize);
}

DWORD CRedirProtocol::CreateTg(int order, void* payload, DWORD n, BYTE* out, DWORD capacity, DWORD& written,
                               uint64_t* head)
{
    written = 0;
    if (n > kMaxPayload || order != 0 || (n != 0 && payload == nullptr) || out == nullptr)
        return kInvalidArgument;
    uint64_t localHead = 0;
    // Bytes 3 to 5 of the caller's head are kept and sent as the link bytes; without a head they
    // go as 0.
    uint64_t& h = head ? *head : localHead;
    bool ascii = m_pConv != nullptr;
    bool shortForm = n <= kShortLimit;
    SetHeadByte(h, 0, kStartByte);
    SetHeadByte(h, 1, BYTE(kFlagsBase | (ascii ? kFlagsAscii : 0) | (shortForm ? kFlagsShort : 0)));
    SetHeadByte(h, 2, 0);
    // The short form sends the length twice, the long form sends it low byte first: 20 becomes 14
    // 14 and 300 becomes 2C 01 (hex).
    SetHeadByte(h, 6, BYTE(n));
    SetHeadByte(h, 7, shortForm ? BYTE(n) : BYTE(n >> 8));

    if (capacity < OutputDataSize(n))
        return kInvalidArgument;
    for (int k = 0; k < int(kHeadSize); ++k)
        out[k] = ProtocolHeadByte(h, k);
    if (n != 0)
        std::memcpy(out + kHeadSize, payload, n);
    // The CRC covers the link bytes, the length and the payload; its low byte is sent first.
    WORD crc = Crc16Kermit(out + kLinkOffset, 5 + n);
    out[kHeadSize + n] = BYTE(crc);
    out[kHeadSize + n + 1] = BYTE(crc >> 8);
    DWORD end = kHeadSize + n + 2;
    if (ascii) {
        // Packing works in place and includes the CRC, so the CRC must already be written.
        int packed = m_pConv->BinToASCII(out + kLinkOffset, int(7 + n), out + kLinkOffset, int(capacity - 4));
        if (packed < 0)
            return kInvalidArgument;
        end = kLinkOffset + DWORD(packed);
    }
    out[end] = kEndByte;
    written = end + 1;
    return kOk;
}

DWORD CRedirProtocol::CheckBuffer(BYTE* data, DWORD count, TgOrder& order, uint64_t* head)
{
    if (head)
        *head = 0;
    count &= kMaxCount;
    BYTE* start = data ? static_cast<BYTE*>(std::memchr(data, kStartByte, count)) : nullptr;
    if (start == nullptr) {
        order = TgOrder::Drop(kInvalidTelegram, count);
        return kOk;
    }
    const DWORD i = DWORD(start - data);
    const DWORD available = count - i;
    // The order that stands whenever more bytes are needed: drop the noise before the start byte
    // and keep the rest. With i = 0 nothing is dropped.
    order = TgOrder::Drop(kOk, i);
    if (available < kHeadSize)
        return kOk;

    std::memcpy(m_LastHead, start, kHeadSize);
    // The flags lie outside the range of the CRC, so the vote is what guards them: with one bit
    // flipped, 111 becomes 101 and still reads as set.
    const bool ascii = Majority(m_LastHead[1]);
    const bool shortForm = Majority(m_LastHead[1] >> 3);
    if (ascii && !CreateASCIIConvObject()) {
        order = TgOrder::Drop(kOutOfMemory, i + 1);
        return kOk;
    }
    DWORD headRead = shortForm ? kShortHeadRead : kLongHeadRead;
    if (ascii)
        headRead = DWORD(m_pConv->ASCIISize(int(headRead)));
    if (available < kLinkOffset + headRead)
        return kOk;
    std::memcpy(m_Work, start + kLinkOffset, headRead);
    if (ascii)
        m_pConv->ASCIIToBin(m_Work, int(headRead), nullptr, 0);

    DWORD n = 0;
    bool lengthOk = false;
    // m_Work begins at frame byte 3, so indexes 3 and 4 are the two length bytes.
    if (shortForm) {
        n = m_Work[3];
        lengthOk = m_Work[3] == m_Work[4];
    } else {
        n = DWORD(m_Work[3]) | DWORD(m_Work[4]) << 8;
        // The long form has no second copy of its length. It is checked against the length in the
        // payload's own head, which leaves out that head's six bytes: n = 300 needs 294 there.
        uint64_t partLength = uint64_t(m_Work[7]) | uint64_t(m_Work[8]) << 8 | uint64_t(m_Work[9]) << 16 |
                              uint64_t(m_Work[10]) << 24;
        lengthOk = uint64_t(n) == partLength + 6;
    }
    if (!lengthOk) {
        // Only the bytes up to and including this start byte go, because the real frame may begin
        // among those that follow.
        order = TgOrder::Drop(kChecksumError, i + 1);
        return kOk;
    }

    // The end byte is not counted, so a frame can be delivered before it arrives.
    const DWORD frameSize = ascii ? kLinkOffset + DWORD(m_pConv->ASCIISize(int(n + 7))) : n + 10;
    if (ascii && frameSize > kWorkSize) {
        // Cannot be decoded here; skipping it keeps the receiver from stalling.
        order = TgOrder::Drop(kInternalError, i + 1);
        return kInternalError;
    }
    if (available < frameSize)
        return kOk;

    const BYTE* frame = start;
    if (ascii) {
        // Decoding happens in a copy, so that a frame with a bad CRC stays as received and the
        // search can go on behind its start byte.
        std::memcpy(m_Work, start, frameSize);
        m_pConv->ASCIIToBin(m_Work + kLinkOffset, int(frameSize - kLinkOffset), nullptr, 0);
        frame = m_Work;
    }
    WORD crc = Crc16Kermit(frame + kLinkOffset, 5 + n);
    WORD stored = WORD(frame[kHeadSize + n] | frame[kHeadSize + n + 1] << 8);
    if (crc != stored) {
        order = TgOrder::Drop(kChecksumError, i + 1);
        return kOk;
    }

    std::memcpy(m_LastHead, frame, kHeadSize);
    if (head)
        *head = HeadFrom(m_LastHead);
    DWORD consumed = 0;
    if (ascii) {
        // The decoded payload is put back where the frame began, hence the offset i instead of i +
        // 8. The bytes consumed are still those of the packed frame.
        std::memmove(start, m_Work + kHeadSize, n);
        consumed = i + frameSize;
        order = TgOrder::Complete(i, n, consumed);
    } else {
        consumed = i + n + 10;
        order = TgOrder::Complete(i + kHeadSize, n, consumed);
    }
    // An end byte already here goes with the frame; one that comes later is dropped as noise
    // before the next frame.
    if (consumed < count && data[consumed] == kEndByte)
        order.value3 = consumed + 1;
    return kOk;
}

DWORD CRedirProtocol::ExtractPacket(CGlbMem& received, bool& complete, uint64_t& head,
                                    std::unique_ptr<CGlbMem>& packet)
{
    complete = false;
    packet.reset();
    head = 0;
    if (received.GetSize() == 0)
        return kOk;
    TgOrder order;
    DWORD result = CheckBuffer(received.GetPtr(), received.GetSize(), order, &head);
    // A drop of 0 bytes with code 0 means that the frame is still incomplete. Each call handles
    // one order, so the caller has to call again to get at further frames.
    if (order.action == TgOrder::kDrop) {
        received.DeleteHead(order.BytesToDrop());
        return result != kOk ? result : order.Code();
    }
    if (result != kOk)
        return result;
    // CheckBuffer orders nothing else.
    complete = true;
    DWORD n = order.PayloadLength();
    // An empty frame leaves packet null while complete is true, so callers must test complete and
    // not the pointer.
    if (n != 0) {
        std::unique_ptr<CGlbMem> payload(new (std::nothrow) CGlbMem);
        if (!payload || !payload->AddTail(received.GetPtr() + order.LeadingBytes(), n)) {
            complete = false;
            return kOutOfMemory;
        }
        packet = std::move(payload);
    }
    received.DeleteHead(order.ConsumedBytes());
    return kOk;
}
