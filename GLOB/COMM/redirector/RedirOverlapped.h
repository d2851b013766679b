#pragma once

#include "COMM/redirector/RPCPacket.h"
#include "COMM/window/SlWOverlapped.h"

#include <cstdint>
#include <memory>

class CRedirProtocol;

// One send slot of a redirector connection: keeps the packet part it sends,
// so that a framed line can rebuild the frame with a newer acknowledgement.
class ZEB_EXPORT CRedirOverlapped : public CSlWOverlapped {
public:
    explicit CRedirOverlapped(CPort* port);
    ~CRedirOverlapped() override;

    void Recycle(bool freeBuffer) override;

    // Without a protocol the part goes as it is; with one it is framed with
    // head (whose bytes 3-5 the caller set). 0xA0002, or the failure.
    DWORD Send(std::unique_ptr<CRPCPacket> part, DWORD& sent, int portAddress, CRedirProtocol* protocol,
               uint64_t head, BYTE kind, int retries);
    // The same frame once more, rebuilt when the acknowledgement to carry
    // (a sequence number, -1 for none) changed.
    DWORD ReSend(DWORD& sent, int portAddress, int acknowledgement);

    uint64_t Head() const { return m_Head; }
    // Frame number from the head; -1 for an unnumbered frame.
    short FrameNumber() const;
    bool Acknowledged() const { return m_Flag1 != 0; }
    void SetAcknowledged() { m_Flag1 = 1; }
    bool MarkedForResend() const { return m_Flag2 != 0; }
    void MarkForResend() { m_Flag2 = 1; }

private:
    std::unique_ptr<CGlbMem> BuildFrame(DWORD& result);

    std::unique_ptr<CRPCPacket> m_pPart;
    CRedirProtocol* m_pProtocol = nullptr;  // the connection's
    uint64_t m_Head = 0;
};

// The ring of a redirector connection's send slots.
class ZEB_EXPORT CRedirOvArray : public CSlWOvArray {
public:
    CRedirOvArray(CPort* port, DWORD count);
    CRedirOverlapped* RSlot(int index) const { return static_cast<CRedirOverlapped*>(Slot(index)); }
};
