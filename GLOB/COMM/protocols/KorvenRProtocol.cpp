/*
 * Builds and parses binary PDUs that can also travel in a printable coding. CreatePDU fills the
 * fixed head, codes head and data if the port wants it, and computes the CRC over the result.
 * ParsePDU takes the coding from the mode byte, waits until the PDU is all there, checks the CRC
 * on the raw bytes where the line is not reliable, and only then decodes the data into m_Decoded,
 * which the next coded PDU overwrites.
 */
#include "COMM/protocols/KorvenRProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/AsciiTelegram.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/PortTypes.h"
#include "COMM/protocols/Crc16.h"
#include "WVS/convert/CommASCIIBinConv.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <bit>
#include <cstring>
#include <memory>

using namespace comm;

namespace {

constexpr BYTE kPlainMode = 0x00;
constexpr BYTE kCodedMode = 0x7F;
constexpr DWORD kCodedHeadChars = 16;
constexpr DWORD kCodedCrcChars = 3;
constexpr int kCodedModeBits = 4;  // a mode byte with this many bits set means coded

// Four characters for three bytes, rounded up: 12 bytes need 50 / 3 = 16 characters and 2 bytes
// need 10 / 3 = 3, which are the two constants above.
DWORD CodedSize(DWORD n) { return (4 * n + 2) / 3; }

void PutWord(BYTE* p, WORD w)
{
    p[0] = BYTE(w);
    p[1] = BYTE(w >> 8);
}

WORD GetWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

DWORD GetLong(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

}  // namespace

CKorvenRProtocol::CKorvenRProtocol(CPort* port) : CProtocol(port)
{
    m_ProtocolId = kId;
    const DWORD flags = port ? port->GetPropertyFlags(nullptr) : 0;
    m_Reliable = (flags & kPropTcp) != 0;
    m_Coded = (flags & kPropAsciiConversion) != 0;
}

CKorvenRProtocol::CKorvenRProtocol(bool reliable, bool coded)
    : CProtocol(nullptr), m_Reliable(reliable), m_Coded(coded)
{
    m_ProtocolId = kId;
}

WORD CKorvenRProtocol::NrOfFramingBytes() { return m_Reliable ? 2 : m_Coded ? 5 : 4; }

DWORD CKorvenRProtocol::OutputDataSize(DWORD n) { return m_Coded ? kCodedHeadChars + CodedSize(n) : n; }

DWORD CKorvenRProtocol::CheckBuffer(BYTE*, DWORD length, TgOrder& order, uint64_t*)
{
    zebutil::LogMsgLn("CKorvenRProtocol::CheckBuffer - Illegal Call");
    order = TgOrder::GiveUp(kUnknownProtocol, length);
    return kOk;
}

DWORD CKorvenRProtocol::CreateTg(int, void*, DWORD, BYTE*, DWORD, DWORD& outLength, uint64_t*)
{
    zebutil::LogMsgLn("CKorvenRProtocol::CreateTg - Illegal Call");
    outLength = 0;
    return kOk;
}

bool CKorvenRProtocol::KickCheckBuffer(BYTE* data, DWORD length, uint64_t)
{
    // 14 bytes hold STX, mode byte and an uncoded head, so a PDU without an ETX gets checked too.
    return data && length > 0 && (data[length - 1] == comm::ascii::kEtx || length > 13);
}

DWORD CKorvenRProtocol::CreatePDU(const Head& h, const BYTE* data, DWORD n, CGlbMem*& pdu)
{
    pdu = nullptr;
    BYTE head[kHeadBytes] = {};
    head[2] = BYTE(h.type & 0x0F);
    head[3] = h.flag;
    PutWord(head + 4, h.jobId);
    PutWord(head + 6, h.number);
    PutWord(head + 8, h.word8);
    PutWord(head + 10, WORD(n));
    const bool withCheck = !m_Reliable || h.type == kAck;
    const DWORD headSize = m_Coded ? kCodedHeadChars : kHeadBytes;
    const DWORD dataSize = m_Coded ? CodedSize(n) : n;
    const DWORD checkSize = withCheck ? (m_Coded ? kCodedCrcChars : 2) + 1 : 0;
    auto out = std::make_unique<CGlbMem>();
    // For 100 data bytes on an unreliable line this is 2 + 12 + 100 + 3 = 117, or 2 + 16 + 134 + 4
    // = 156 when coded.
    if (!out->SetSize(2 + headSize + dataSize + checkSize))
        return kOutOfMemory;
    BYTE* p = out->GetPtr();
    p[0] = comm::ascii::kStx;
    p[1] = m_Coded ? kCodedMode : kPlainMode;
    CCommASCIIBinConv coder;
    if (m_Coded) {
        coder.BinToASCII(head, kHeadBytes, p + 2, int(headSize));
        if (n > 0)
            coder.BinToASCII(const_cast<BYTE*>(data), int(n), p + 2 + headSize, int(dataSize));
    } else {
        std::memcpy(p + 2, head, kHeadBytes);
        if (n > 0)
            std::memcpy(p + 2 + kHeadBytes, data, n);
    }
    if (withCheck) {
        // Taken over the bytes as they will be sent, so coding must be finished by now; STX and
        // mode byte are left out.
        const WORD crc = Crc16Kermit(p + 2, headSize + dataSize);
        BYTE crcBytes[2] = {BYTE(crc), BYTE(crc >> 8)};
        BYTE* at = p + 2 + headSize + dataSize;
        if (m_Coded)
            coder.BinToASCII(crcBytes, 2, at, int(kCodedCrcChars));
        else
            std::memcpy(at, crcBytes, 2);
        p[out->GetSize() - 1] = comm::ascii::kEtx;
    }
    pdu = out.release();
    return kOk;
}

CKorvenRProtocol::ParseResult CKorvenRProtocol::ParsePDU(BYTE* buf, DWORD length, Head& h, const BYTE*& data,
                                                         DWORD& consumed)
{
    data = nullptr;
    consumed = 0;
    if (!buf || length == 0 || buf[0] != comm::ascii::kStx)
        return kNoStx;
    if (length < 2)
        return kIncomplete;
    // The CRC does not cover the mode byte, so the bit count makes up for it: 0x00 and 0x7F are
    // still told apart with up to three bits flipped.
    const bool coded = std::popcount(unsigned(buf[1])) >= kCodedModeBits;
    const DWORD headSize = coded ? kCodedHeadChars : kHeadBytes;
    if (length < 2 + headSize)
        return kIncomplete;
    CCommASCIIBinConv coder;
    BYTE head[kHeadBytes];
    if (coded)
        coder.ASCIIToBin(buf + 2, int(headSize), head, int(kHeadBytes));
    else
        std::memcpy(head, buf + 2, kHeadBytes);
    h.type = BYTE(head[2] & 0x0F);
    h.flag = head[3];
    h.jobId = GetWord(head + 4);
    h.number = GetWord(head + 6);
    h.word8 = GetWord(head + 8);
    h.dataLength = GetWord(head + 10);
    // The length is limited before anything waits for it; on an unreliable line a damaged field
    // could otherwise make the parser wait for up to 65535 data bytes.
    if (h.type < kAck || h.type > kAbort || (!m_Reliable && h.dataLength > kMaxLineDataLength))
        return kInvalid;
    const DWORD dataSize = coded ? CodedSize(h.dataLength) : h.dataLength;
    const DWORD checkSize = m_Reliable ? 0 : coded ? kCodedCrcChars : 2;
    const DWORD total = 2 + headSize + dataSize + checkSize;
    if (length < total)
        return kIncomplete;
    if (!m_Reliable) {
        BYTE crcBytes[2];
        if (coded)
            coder.ASCIIToBin(buf + total - kCodedCrcChars, int(kCodedCrcChars), crcBytes, 2);
        else
            std::memcpy(crcBytes, buf + total - 2, 2);
        if (GetWord(crcBytes) != Crc16Kermit(buf + 2, headSize + dataSize))
            return kInvalid;
    }
    data = buf + 2 + headSize;
    if (coded) {
        // Not in place: a PDU left in the buffer is parsed again later.
        m_Decoded.assign(h.dataLength, 0);
        if (h.dataLength > 0)
            coder.ASCIIToBin(buf + 2 + headSize, int(dataSize), m_Decoded.data(), int(h.dataLength));
        data = m_Decoded.data();
    }
    // The split is only a test here, so a first segment whose lengths do not fit is not reported
    // as a PDU.
    if (h.type == kData && h.number == 0) {
        FirstSegment parts;
        if (!SplitFirstSegment(data, h.dataLength, parts))
            return kInvalid;
    }
    consumed = total + (total < length && buf[total] == comm::ascii::kEtx ? 1 : 0);
    return kPdu;
}

bool CKorvenRProtocol::SplitFirstSegment(const BYTE* data, DWORD n, FirstSegment& parts)
{
    // The descriptor's lengths come from outside: they must lie inside the segment.
    if (!data || n < kDescriptorBytes)
        return false;
    const DWORD nameLength = GetWord(data + 8);
    const DWORD dataLength = GetWord(data + 10);
    // Both lengths are 16-bit values, so their sum cannot overflow, and the test above keeps n -
    // 36 from wrapping. With n = 100, a name of 8 and data of 56 just fit, and the data starts at
    // offset 44.
    if (nameLength + dataLength > n - kDescriptorBytes)
        return false;
    parts.descriptor = data;
    parts.totalSize = GetLong(data);
    parts.name = nameLength ? data + kDescriptorBytes : nullptr;
    parts.nameLength = nameLength;
    parts.data = data + kDescriptorBytes + nameLength;
    parts.dataLength = dataLength;
    return true;
}
