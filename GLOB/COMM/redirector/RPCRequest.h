#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/MessageSink.h"
#include "COMM/redirector/RPCPacket.h"
#include "PLATFORM/Export.h"

#include <memory>
#include <mutex>

class CGlbMem;
struct CommResTp;

// The 10 bytes a reply carries after its packet head.
struct RPCReplyHeadTp {
    DWORD result = 0;
    WORD requestId = 0;
    DWORD dataLength = 0;
};

// One outgoing packet, kept until it is sent and, for a request, until its
// reply arrives. Every live request is registered under its id, unique in the
// process; other threads find it there. Used by one thread at a time.
class ZEB_EXPORT CRPCRequest {
public:
    // Takes the next free id (0 when all 65535 are live: nothing can be built).
    CRPCRequest();
    // An answer or a control packet: what it carries names no id of its own,
    // so it takes none of the ids that requests need, however many wait to be sent.
    struct Answer {};
    explicit CRPCRequest(Answer);
    virtual ~CRPCRequest();
    CRPCRequest(const CRPCRequest&) = delete;
    CRPCRequest& operator=(const CRPCRequest&) = delete;

    // A control packet {type, 0, length} and the data. 0 or 257.
    DWORD Create(BYTE type, const void* data, DWORD length);
    // A packet of the type; type 1 gets the extension with this id. 0 or 257.
    DWORD CreateRequest(BYTE type, const void* data, DWORD length, CommResTp* res, DWORD timeout,
                        const WndMsgTp* progress, int targetId, DWORD targetKey, int jobParameter);
    // Type 17 only (else 2): the data buffer (taken in every case) becomes the
    // reply behind its 16-byte head. 0, 2 or 257.
    DWORD CreateReply(BYTE type, const RPCReplyHeadTp& head, std::unique_ptr<CGlbMem>& data);
    // Takes over a received packet and writes this id into it (or id when not
    // 0; an answer's always id).
    void Attach(std::unique_ptr<CRPCPacket>& packet, WORD id = 0);

    DWORD GetPart(DWORD index, DWORD size, std::unique_ptr<CRPCPacket>& part, bool& last) const;
    CRPCPacket* GetPacket() const { return m_pPacket.get(); }
    uint64_t GetSize() const;
    WORD GetRequestID() const { return m_Id; }
    std::unique_ptr<CRPCPacket> DetachPacket() { return std::move(m_pPacket); }
    // The packet without its 24-byte request head.
    std::unique_ptr<CRPCPacket> DetachData();

    // Posts {reply progress, request progress | job sequence << 16}, each at most 1000.
    void PostProgress(DWORD requestPerMille, DWORD replyPerMille) const;

    CommResTp* Record() const { return m_pRes; }
    bool ReplyMarshalled() const { return m_ReplyMarshalled; }
    DWORD Timeout() const { return m_Timeout; }
    DWORD SentAt() const { return m_SentAt; }
    void SetSentAt(DWORD tick) { m_SentAt = tick; }
    bool CancelSent() const { return m_CancelSent; }
    void SetCancelSent() { m_CancelSent = true; }

    // Registry: the live request of an id, or null. The caller keeps the
    // registry lock while it uses what it found on another thread's behalf.
    static CRPCRequest* Lookup(WORD id);
    static std::recursive_mutex& RegistryLock();
    // A fresh id that no live request or route holds (0 when none is free);
    // for routes that need an id of this process without a request behind it.
    static WORD NextID();
    // A route keyed by an id holds it while it lives: no request or route
    // drawn meanwhile takes it, whatever the ids drawn in between.
    static void HoldID(WORD id);
    static void ReleaseID(WORD id);
    // The ids live requests and routes hold now.
    static size_t HeldIDs();
    // Ends the caller's record, if any, with result and deletes the request.
    static void EndRequest(CRPCRequest* request, DWORD result);

private:
    std::unique_ptr<CRPCPacket> m_pPacket;
    WORD m_Id = 0;
    const bool m_Answer = false;
    bool m_CancelSent = false;
    bool m_ReplyMarshalled = false;
    DWORD m_SentAt = 0;
    DWORD m_Timeout = 0;
    CommResTp* m_pRes = nullptr;
    std::unique_ptr<WndMsgTp> m_pProgress;
};
