#pragma once

#include "COMM/window/SlWConnection.h"
#include "WVS/memory/GlbMem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CRPCPacket;
class CRPCRequest;
class CRedirConnection;
class CRedirOvArray;
class CRedirOverlapped;
class CRedirProtocol;

// The long-running job of a redirector connection: it sends the queued
// packets in parts, at most three at a time, and reassembles what arrives.
// On a framed line each part travels numbered and acknowledged and is sent
// again when its acknowledgement does not come; on TCP the transport's own
// reliability is used. Runs on the port thread until stopped or the line breaks.
class ZEB_EXPORT CRedirJob : public CSlWJob {
public:
    static constexpr DWORD kFramedPartSize = 1024;
    static constexpr DWORD kRedirPortPartSize = 32762;
    static constexpr DWORD kTcpPartSize = 16381;

    explicit CRedirJob(bool jobFlag);
    ~CRedirJob() override;

    // Set up only by the data transfer's own initialisation: 259.
    DWORD SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                     WndMsgTp* progress, int deviceAddress, int portAddress) override;
    DWORD InitTransfer(CommResTp* res);

protected:
    bool NeedsProtocol() const override { return false; }
    void Do_Starting() override;
    void Do_SendingRequest() override;
    void Do_RequestSent() override {}
    void Do_ReceivingReply() override;
    void Do_WaitingForRetry() override {}
    void Do_Cancelling() override;
    void Do_Finishing() override;

private:
    static constexpr int kSeqCount = 6;
    static constexpr int kWindow = 3;

    bool Framed() const { return m_pFraming != nullptr; }
    DWORD SlotCount() const;
    CRedirOverlapped* Oldest() const;
    bool SlotFree() const;
    // True once the connection asked the transfer to stop (the job then cancels).
    bool StopAsked();
    DWORD SendDeadlineMs() const;

    DWORD SendPart(std::unique_ptr<CRPCPacket> part);
    void SendAck();
    // Collects completed sends, waiting at most ms; true when none is outstanding.
    bool CollectSends(DWORD ms);
    // Resends what is due; false when the send failed (the line is then broken).
    bool Retransmit();
    void EndCurrent(DWORD code);
    // Ends the request being sent and declares the line broken.
    void BreakLine(DWORD code);
    // Ends every request on a broken line; true once the line is broken.
    bool TakeLineBreak();
    void SendNextPart();
    void FinishCurrent();
    // The current request, all parts sent, now awaits its reply.
    void HandOverCurrent();
    void SendControl(BYTE type, WORD id);

    // A limited peer (see CRedirConnection::LimitPeer): the time left before
    // it counts as stalled (INFINITE: it owes nothing that counts). It owes
    // while more than its soft share is held for it, here and in the line's
    // buffers, and a send is pending or the line holds bytes it has not
    // acknowledged; it stalls when it
    // took no byte for so long since it began to owe. It took bytes when it
    // acknowledged some, or when a part left this side's buffers (the line
    // being full, the kernel takes a part only once the peer read):
    // acknowledgements alone stand still while a slow reader takes less
    // than a kernel reopens its window for.
    DWORD StallLeftMs();
    // Whether the peer owes bytes now, and whether it took some since the last look.
    void LookAtLine();
    // Looks whether the line's peer took bytes since the last look.
    void NoteLineProgress(DWORD unsent);
    // How long the peer has owed and acknowledged nothing, as of the last look.
    DWORD LineQuietMs() const;
    // Drops a stalled peer (no stall time left); true when it was dropped.
    bool PeerStalled(DWORD stallLeftMs);
    // A limited peer's packet begins in the assembly: whether it is refused,
    // its parts then dropped as they come; else the assembly holds the share
    // it is charged.
    bool RefusedAtStart();
    // A part was added: whether the bytes the assembly holds now are beyond
    // its share, the packet then refused.
    bool RefusedAsItGrows();
    // Answers the packet under assembly 0xB0015, drops it and the rest of its parts.
    void RefuseAssembly();
    // A peer over its hard share is closed; one that is to give way past
    // the total loses the packet it assembles.
    void GiveWayIfAsked();
    void CloseOnPeer();
    // Drops a part of a refused packet; false when the part is not of it.
    bool DroppedPart(const CRPCPacket& part);
    // Tells the connection what the last read brought.
    void NoteWhatCame();

    // A peer whose input ended (a half-close) is not read any more: it gets
    // what it is owed, then its line is closed; also when it took no byte
    // for the stall time. True once its input ended.
    bool InputEndedServed();

    void ReadLine();
    void TakeFrames();
    void ProcessAck(int sequence);
    void ReceiveInOrder(uint64_t head, std::unique_ptr<CGlbMem> payload);
    void TakeParts();
    // Takes the whole parts past taken bytes of the part buffer, adding theirs.
    void TakePartsFrom(DWORD& taken);
    void Dispatch(std::unique_ptr<CRPCPacket> packet);
    bool SlotsBlocked() const;

    CRedirConnection* m_pRedir = nullptr;
    CRedirOvArray* m_pRRing = nullptr;
    CRedirProtocol* m_pFraming = nullptr;
    DWORD m_PartSize = kFramedPartSize;

    // Sending.
    std::unique_ptr<CRPCRequest> m_pCurReq;
    WORD m_PartsSent = 0;
    bool m_LastPartSent = false;
    BYTE m_PacketNumber = 0;
    WORD m_ReplyId = 0;        // the reply being sent, 0 for other packets
    WORD m_PeerAbortId = 0;    // a reply the peer no longer wants
    WORD m_AbortRequest = 0;   // a reply whose abort is to be asked of the peer
    bool m_AckDue = false;

    // Receiving.
    CGlbMem m_FrameBuffer;
    CGlbMem m_PartBuffer;
    std::vector<BYTE> m_ReadBuffer;  // made once a job: a read cycle neither allocates nor clears
    std::unique_ptr<CRPCPacket> m_pAssembly;
    WORD m_RcvReplyId = 0;
    bool m_Dropping = false;   // the parts of a refused packet are dropped
    BYTE m_DropNumber = 0;     // its packet number
    uint64_t m_DropLeft = 0;   // its bytes still to come
    DWORD m_RcvStart = 0;
    bool m_BytesCame = false;  // since the last NoteWhatCame
    DWORD m_OwedSince = 0;     // when the peer began to owe what it has not taken (0: owes nothing)
    DWORD m_UnsentOnLine = 0;  // what the line held unsent at the last look
    uint64_t m_AckedOnLine = 0;  // what the peer had acknowledged at the last look
    DWORD m_LineTookTick = 0;  // when the line's peer was last seen taking bytes
    DWORD m_LineLookTick = 0;  // when the line was last looked at (0: not yet)
    bool m_LineBroken = false;
    DWORD m_LastError = 0;
    DWORD m_InputEndTick = 0;  // when the peer's input was seen to end (0: not yet)

    // Framed line only.
    int m_SendSeq = -1;
    int m_LastInOrder = -1;
    std::array<std::unique_ptr<CGlbMem>, kSeqCount> m_RcvSlots;
};
