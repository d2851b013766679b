/*
 * Sends one packet part over a redirector line and, when needed, sends it again with a fresher
 * acknowledgement. On a framed line the first send stores the part, the protocol and the 8-byte
 * head in the slot, and BuildFrame makes a new frame from them, so a repeat needs no more from the
 * caller than the acknowledgement to carry. Without a protocol the part goes straight to the base
 * class and the slot keeps no copy, so a repeat falls back on the base class's Resend.
 */
#include "COMM/redirector/RedirOverlapped.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirProtocol.h"
#include "WVS/log/Log.h"

#include <new>

using namespace comm;

namespace {

constexpr int kSendByte = 4;
constexpr int kAckByte = 5;

std::vector<std::unique_ptr<CSlWOverlapped>> MakeSlots(CPort* port, DWORD count)
{
    std::vector<std::unique_ptr<CSlWOverlapped>> slots;
    for (DWORD i = 0; i < count; ++i)
        slots.push_back(std::make_unique<CRedirOverlapped>(port));
    return slots;
}

BYTE OverlappedHeadByte(uint64_t head, int k) { return BYTE(head >> (8 * k)); }

}  // namespace

CRedirOverlapped::CRedirOverlapped(CPort* port) : CSlWOverlapped(port) {}

CRedirOverlapped::~CRedirOverlapped() = default;

void CRedirOverlapped::Recycle(bool freeBuffer)
{
    CSlWOverlapped::Recycle(freeBuffer);
    // A rebuild recycles with false and still needs the part and the head, so they go only when
    // the buffer is given up as well.
    if (freeBuffer) {
        m_pPart.reset();
        m_Head = 0;
    }
}

short CRedirOverlapped::FrameNumber() const
{
    // Bit 0 says that the frame is numbered and bits 1 to 3 hold the number: 0x0B gives 5, while
    // an even byte gives -1.
    const BYTE send = OverlappedHeadByte(m_Head, kSendByte);
    return (send & 1) ? short((send >> 1) & 7) : short(-1);
}

std::unique_ptr<CGlbMem> CRedirOverlapped::BuildFrame(DWORD& result)
{
    const DWORD n = m_pPart ? m_pPart->GetSize() : 0;
    std::unique_ptr<CGlbMem> frame(new (std::nothrow) CGlbMem);
    if (!frame || !frame->SetSize(m_pProtocol->OutputDataSize(n))) {
        result = kOutOfMemory;
        return nullptr;
    }
    DWORD written = 0;
    // CreateTg fills in the start, flag and length bytes of m_Head but leaves bytes 3 to 5, which
    // carry the numbers, as they are.
    result = m_pProtocol->CreateTg(0, m_pPart ? m_pPart->GetPtr() : nullptr, n, frame->GetPtr(), frame->GetSize(),
                                   written, &m_Head);
    if (result != kOk) {
        zebutil::LogMsgLn(1, "CRedirOverlapped::Send - failed to create PDU");
        return nullptr;
    }
    // The buffer was sized by OutputDataSize before the frame existed; it is cut to what was
    // written.
    frame->SetSize(written);
    return frame;
}

DWORD CRedirOverlapped::Send(std::unique_ptr<CRPCPacket> part, DWORD& sent, int portAddress,
                             CRedirProtocol* protocol, uint64_t head, BYTE kind, int retries)
{
    sent = 0;
    m_pProtocol = protocol;
    if (!protocol) {
        m_pPart.reset();
        m_Head = 0;
        return CSlWOverlapped::Send(-1, part.release(), sent, portAddress, 0, kind);
    }
    m_pPart = std::move(part);
    m_Head = head;
    DWORD result = kOk;
    std::unique_ptr<CGlbMem> frame = BuildFrame(result);
    if (!frame) {
        if (result == kOutOfMemory)
            zebutil::LogMsgLn(1, "CRedirOverlapped::Send - failed to alloc memory for PDU.");
        return result;
    }
    return CSlWOverlapped::Send(FrameNumber(), frame.release(), sent, portAddress, retries, kind);
}

DWORD CRedirOverlapped::ReSend(DWORD& sent, int portAddress, int acknowledgement)
{
    sent = 0;
    if (!m_pProtocol)
        return Resend(sent, portAddress);
    // Same layout as the send byte: acknowledging 3 gives 0x07, and none gives 0.
    const BYTE ack = acknowledgement < 0 ? 0 : BYTE((acknowledgement & 7) << 1 | 1);
    if (ack != OverlappedHeadByte(m_Head, kAckByte)) {
        m_Head = (m_Head & ~(uint64_t(0xFF) << (8 * kAckByte))) | uint64_t(ack) << (8 * kAckByte);
        DWORD result = kOk;
        std::unique_ptr<CGlbMem> frame = BuildFrame(result);
        if (!frame) {
            if (result == kOutOfMemory)
                zebutil::LogMsgLn(1, "CRedirOverlapped::ReSend - failed to alloc memory for PDU.");
            return result;
        }
        Recycle(false);
        // A rebuilt frame is a new send to the base class, so the retries are carried over by
        // hand, less the one used now.
        return CSlWOverlapped::Send(Number(), frame.release(), sent, portAddress, RetriesLeft() - 1, Kind());
    }
    return Resend(sent, portAddress);
}

CRedirOvArray::CRedirOvArray(CPort* port, DWORD count) : CSlWOvArray(MakeSlots(port, count)) {}
