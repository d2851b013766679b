/*
 * Frames and checks the PDUs of a segmented request protocol. The constructor picks reliability
 * and segment size from the port, and reliability then decides how much framing is written and
 * expected. Outgoing PDUs go through CreatePDU, which turns the header into hex characters and
 * hands them with the data to CreateTg. Incoming bytes go through CheckBuffer, which answers with
 * an order telling how many bytes to drop or where the payload lies.
 */
#include "COMM/protocols/DoranProtocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/AsciiTelegram.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/PortTypes.h"
#include "COMM/protocols/AsciiHex.h"
#include "COMM/protocols/Crc16.h"
#include "COMM/seams/PortFeatures.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <cstring>
#include <memory>
#include <new>

using namespace comm;

namespace {

constexpr DWORD kPlainSegment = 1024;
constexpr DWORD kIsdnSegment = 2040;
constexpr DWORD kTcpSegment = 32000;

}  // namespace

CDoranProtocol::CDoranProtocol(CPort* port) : CProtocol(port)
{
    m_ProtocolId = kId;
    m_SegmentSize = kPlainSegment;
    CIsdnLineQuery* isdn = dynamic_cast<CIsdnLineQuery*>(port);
    // ISDN is asked first, so a connected ISDN line keeps its own segment size even if the port
    // also has the TCP flag.
    if (isdn && isdn->ConnectedToISDN()) {
        m_Reliable = true;
        m_SegmentSize = kIsdnSegment;
    } else if (port && (port->GetPropertyFlags(nullptr) & kPropTcp)) {
        m_Reliable = true;
        m_SegmentSize = kTcpSegment;
    }
}

CDoranProtocol::CDoranProtocol(bool reliable, DWORD segmentSize)
    : CProtocol(nullptr), m_Reliable(reliable), m_SegmentSize(segmentSize)
{
    m_ProtocolId = kId;
}

bool CDoranProtocol::KickCheckBuffer(BYTE* data, DWORD length, uint64_t)
{
    // A reliable transport sends no ETX, so more than 30 bytes, enough for STX and header, also
    // start a check.
    return data && length > 0 && (data[length - 1] == comm::ascii::kEtx || length > kHeaderChars);
}

DWORD CDoranProtocol::CreateTg(int, void* payload, DWORD n, BYTE* out, DWORD outSize, DWORD& outLength, uint64_t*)
{
    const DWORD framing = NrOfFramingBytes();
    // Testing outSize against framing first keeps the subtraction from wrapping below zero.
    if (!out || (!payload && n > 0) || outSize < framing || outSize - framing < n) {
        zebutil::LogMsgLn("CDoranProtocol::CreateTg - Not enough memory");
        return kInvalidArgument;
    }
    out[0] = comm::ascii::kStx;
    if (n > 0)
        std::memcpy(out + 1, payload, n);
    if (!m_Reliable) {
        hex::WriteCrcLowFirst(Crc16Kermit(out + 1, n), out + 1 + n);
        out[n + 5] = comm::ascii::kEtx;
    }
    outLength = n + framing;
    return kOk;
}

bool CDoranProtocol::ParseHeader(const BYTE* c, Header& h)
{
    DWORD type = 0, jobId = 0, ack = 0, number = 0;
    if (!hex::ReadField(c, 2, type) || !hex::ReadField(c + 2, 4, jobId) || !hex::ReadField(c + 6, 4, ack) ||
        !hex::ReadField(c + 10, 4, number) || !hex::ReadField(c + 14, 8, h.totalSize) ||
        !hex::ReadField(c + 22, 8, h.dataLength))
        return false;
    h.type = BYTE(type);
    h.jobId = WORD(jobId);
    h.ackNumber = WORD(ack);
    h.pduNumber = WORD(number);
    return true;
}

DWORD CDoranProtocol::CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t*)
{
    const BYTE* stx = data && length ? static_cast<const BYTE*>(std::memchr(data, comm::ascii::kStx, length)) : nullptr;
    if (!stx || stx != data) {
        // Leading noise goes in an order of its own, so the code below can count on the STX at
        // index 0.
        order = TgOrder::Drop(kOk, stx ? DWORD(stx - data) : length);
        return kOk;
    }
    if (length < 1 + kHeaderChars) {
        order = TgOrder::Drop(kOk, 0);
        return kOk;
    }
    Header h;
    // A data length beyond any segment is noise: waiting for it would never end.
    if (!ParseHeader(data + 1, h) || h.dataLength > kMaxDataLength) {
        // Only the STX is dropped, since a genuine telegram may begin among the bytes after it.
        order = TgOrder::Drop(kChecksumError, 1);
        return kOk;
    }
    const DWORD payload = kHeaderChars + h.dataLength;
    // Ten data bytes make 40 payload characters and a total of 41 on a reliable transport, 46
    // otherwise.
    const DWORD total = NrOfFramingBytes() + payload;
    if (length < total) {
        order = TgOrder::Drop(kOk, 0);
        return kOk;
    }
    WORD crc = 0;
    if (!m_Reliable &&
        (!hex::ReadCrcLowFirst(data + 1 + payload, crc) || crc != Crc16Kermit(data + 1, payload))) {
        order = TgOrder::Drop(kChecksumError, 1);
        return kOk;
    }
    order = TgOrder::Complete(1, payload, total);
    return kOk;
}

DWORD CDoranProtocol::CreatePDU(const Header& h, const BYTE* data, CGlbMem*& pdu)
{
    pdu = nullptr;
    const DWORD payload = kHeaderChars + h.dataLength;
    std::unique_ptr<BYTE[]> chars(new (std::nothrow) BYTE[payload]);
    auto out = std::make_unique<CGlbMem>();
    if (!chars || !out->SetSize(payload + NrOfFramingBytes()))
        return kOutOfMemory;
    hex::WriteField(h.type, 2, chars.get());
    hex::WriteField(h.jobId, 4, chars.get() + 2);
    hex::WriteField(h.ackNumber, 4, chars.get() + 6);
    hex::WriteField(h.pduNumber, 4, chars.get() + 10);
    hex::WriteField(h.totalSize, 8, chars.get() + 14);
    hex::WriteField(h.dataLength, 8, chars.get() + 22);
    if (h.dataLength > 0)
        std::memcpy(chars.get() + kHeaderChars, data, h.dataLength);
    DWORD n = 0;
    const DWORD code = CreateTg(0, chars.get(), payload, out->GetPtr(), out->GetSize(), n, nullptr);
    if (code != kOk)
        return code;
    // Ownership passes to the caller only here; after a failure pdu stays null.
    pdu = out.release();
    return kOk;
}

DWORD CDoranProtocol::CreateRequestPDU(BYTE type, WORD jobId, WORD ackNumber, const CGlbMem& request, int k,
                                       CGlbMem*& pdu, bool& last)
{
    const DWORD size = request.GetSize();
    // With 2500 bytes and 1024-byte segments, k = 3 starts at 2048, carries 452 bytes and is the
    // last. An empty request still gives a PDU without data, with last set at k = 1.
    const DWORD from = std::min<DWORD>(DWORD(k - 1) * m_SegmentSize, size);
    const DWORD n = std::min(m_SegmentSize, size - from);
    last = from + n >= size;
    Header h{type, jobId, ackNumber, WORD(k), size, n};
    return CreatePDU(h, request.GetPtr() ? request.GetPtr() + from : nullptr, pdu);
}

DWORD CDoranProtocol::CreateAckPDU(WORD jobId, WORD ackNumber, WORD nextExpected, CGlbMem*& pdu)
{
    // An ACK has no number of its own: the PDU number field carries the next one expected.
    return CreatePDU({kAck, jobId, ackNumber, nextExpected, 0, 0}, nullptr, pdu);
}

DWORD CDoranProtocol::CreateCancelPDU(WORD jobId, CGlbMem*& pdu)
{
    return CreatePDU({kCancel, jobId, 0, 0, 0, 0}, nullptr, pdu);
}
