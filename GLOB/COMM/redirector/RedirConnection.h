#pragma once

#include "COMM/connections/Connection.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/redirector/PeerShare.h"
#include "COMM/seams/RedirLink.h"
#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CEvent;
class CRPCLinkInfoMap;
class CRPCPacket;
class CRPCRefArray;
class CRPCRequest;
class CRedirConnTable;
class CRedirJob;
class CRedirOvArray;
class CRedirProtocol;
struct FwdDevJobTp;

// The connection that carries remote procedure calls between two programs.
// One long-running transfer job owns the line in both directions; this
// object keeps the queues, the routes of forwarded requests and replies, and
// the operations of clients and of the server.
class ZEB_EXPORT CRedirConnection : public CConnection, public CRedirLink {
public:
    static constexpr int kServerTarget = -17;
    static constexpr WORD kServerShareId = 0xFFEF;
    static constexpr DWORD kServerCommandTimeout = 30000;

    CRedirConnection();

    // Connection slots.
    using CConnection::StartJob;
    DWORD StartJob(void* request, DWORD length, const char* fileName, CommResTp& res, DWORD timeout,
                   WndMsgTp* progress, int deviceAddress, int portAddress, bool jobFlag, CConnection* notify,
                   WORD notifyId) override;
    using CConnection::Init;
    DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress) override;
    bool CanBeDestroyed(DWORD& reason) override;
    // Deletes the connection whatever is still queued.
    DWORD Destroy() override;

    DWORD InitRedir(CPort* port, int shareId, DWORD shareKey, int portAddress);

    // Data transfer: the long-running job on the port thread. The caller then
    // sleeps waitMs, bounded to 200 ... 5000 (0: not at all).
    DWORD StartDataTransfer(DWORD waitMs = 500);
    DWORD StopDataTransfer();
    bool DataTransferStarted() override;

    // Client operations: each queues a packet for the transfer job.
    DWORD StartSWDevJob(void* data, DWORD length, CommResTp& res, DWORD timeout, WndMsgTp* progress, int targetId,
                        DWORD targetKey, int jobParameter);
    DWORD DoSWDevJob(void* data, DWORD length, CommResTp& res, DWORD timeout, WndMsgTp* progress, int targetId,
                     DWORD targetKey, int jobParameter);
    // The program ends: the requests DoSWDevJob waits for end now, cancelled,
    // and later requests of this side are refused.
    void CancelForEnd();
    DWORD StartPTDevJob(void* request, DWORD length, const char* fileName, CommResTp& res, DWORD timeout,
                        WndMsgTp* progress, int remoteProtocolId, int deviceAddress, int portAddress) override;
    DWORD ShareApp(WORD shareId, DWORD shareKey, CEvent* event);
    using CConnection::ShareDevice;
    DWORD ShareDevice(CConnection* conn, DWORD key);
    DWORD RevokeShare(CConnection* conn, DWORD key);
    DWORD RegisterSharedDevice(CConnection* conn, int key) override;
    void UnregisterSharedDevice(CConnection* conn) override;
    DWORD SendNotification(WORD kind, DWORD value, uint64_t value64) override;
    DWORD CancelRPC(JobHndlTp h) override;

    // Commands to the communication server's application.
    DWORD RedirSrv_WaitForCall(const char* portName, const char* config, DWORD& waitId);
    DWORD RedirSrv_RevokeWait(DWORD waitId, BYTE flag);
    DWORD RedirSrv_ReportAliveState();
    // Checks a command reply {u16 0, u16 command, u32 length, parameters}.
    static DWORD ParseRedirSrvResult(WORD replyCommand, const CommResTp& res, const BYTE*& params, DWORD& length);

    // Server side: the next request for the shared application (id 0 and no
    // data when none waits), and its reply (data taken in every case).
    DWORD GetRequestToProcess(WORD& id, std::unique_ptr<CGlbMem>& data);
    DWORD SendReply(WORD id, DWORD result, std::unique_ptr<CGlbMem> data);
    // The peer waits on this side: a request it sent is not answered yet, or
    // a reply to it is still queued (requests to it are no reason to wait).
    bool PeerAwaitsReply();

    // The server's side of a call from a peer it cannot trust. The peer is
    // read whatever is held for it: memory is bounded by refusing or
    // closing, never by waiting (redir::PeerShare). A request of the peer is
    // answered 0xB0015 at once when kHeldPacketLimit of its requests are held
    // here or on their way elsewhere (a 64th of the request ids), when it
    // takes nothing with more than a soft share held for it, or when its
    // bytes do not fit the share of the connection it goes to; a reply for
    // the peer that does not fit its share is replaced by 0xB0015. Every
    // answer is sent: a peer over its hard share is closed. A peer over its
    // soft share that takes no byte for the redirector's replyStallMs is
    // closed.
    static constexpr size_t kHeldPacketLimit = 1024;
    // Request ids are the process's: a request routed on holds one at the
    // caller's connection and one at its target's until it is answered or
    // its caller goes. A request to a target that has kRoutesPerTarget
    // routes, or one of a caller that has requests routed on already while
    // kRoutedIdBound ids are held in all, is answered 0xB0015 at once: the
    // other targets, a caller that holds none, the answers and the server's
    // own requests always find an id.
    static constexpr size_t kRoutesPerTarget = 8192;
    static constexpr size_t kRoutedIdBound = 0xC000;
    void LimitPeer();
    bool PeerLimited() const { return m_PeerLimited; }
    // What the peer sent so far, for a server's rules on silent peers.
    struct PeerActivity {
        bool packetDone = false;    // a whole packet arrived
        bool cameBack = false;      // more than one: a client that keeps using its call
        bool insidePacket = false;  // bytes of a packet wait for the rest
        DWORD quietMs = 0;          // since the last byte (or since LimitPeer)
    };
    PeerActivity GetPeerActivity() const;
    // The transfer looks at its peer's share again (redir::PeerShare).
    void WakeTransfer();

    // The targets that peers shared, and over which connection each is reached.
    static CRedirConnTable& RedirConnsGlb();

protected:
    ~CRedirConnection() override;
    CJob* CreateJob(bool jobFlag) override;

private:
    friend class CRedirJob;

    DWORD StartJobIntern(void* data, DWORD length, CommResTp& res, DWORD timeout, WndMsgTp* progress,
                         int targetId, DWORD targetKey, int jobParameter);
    DWORD SendServerCommand(WORD command, const void* params, DWORD length, CommResTp& res);
    DWORD QueueControlPacket(BYTE type, const void* body, DWORD length);
    // Queues the request; on failure ends it with the code.
    DWORD ForwardRPCRequest(std::unique_ptr<CRPCRequest> request);
    // Queues a request arriving over source for a target behind this connection.
    // Queues a request arriving over source for a target behind this
    // connection, under a new id of its own.
    DWORD ForwardRPCRequest(std::unique_ptr<CRPCPacket>& packet, CRedirConnection* source, WORD sourceId,
                            WORD& id);
    DWORD StartForwardedDevJob(CConnection& target, std::unique_ptr<CRPCPacket> packet, WORD requestId,
                               DWORD deviceAddress);
    DWORD ForwardRPCReply(std::unique_ptr<CRPCPacket>& packet, WORD id);
    void SendCancelRPC(CRPCRequest& request, bool replyWanted, DWORD result);
    DWORD CancelAwaitedRPC(JobHndlTp h);
    void RemoveRoutes(WORD id);
    // The connection a request was forwarded to under id ended: the request
    // is answered 0x10018 and its routes go.
    void EndRouteTo(WORD id, const CRedirConnection* gone);
    // The caller that routed a request here under id went: its route goes,
    // and the request too while it waits to be sent.
    void EndRouteFrom(WORD id, const CRedirConnection* gone);
    // StopDataTransfer's wait for the transfer's end: the windows are served
    // on the GUI thread, and sends the far side does not take are given up
    // after a grace.
    void AwaitTransferEnd();
    // Takes a transfer job out of the queue that never ran; true when there was one.
    bool TakeQueuedTransfer();
    void EndForwardedDevJobs();
    CRedirConnTable& OwnShares();
    void ReleaseAll(DWORD result);
    // Takes every route and ends its other side on the connection it names.
    void EndOtherSides(CRPCLinkInfoMap* routes, void (CRedirConnection::*end)(WORD, const CRedirConnection*));

    // For the transfer job, on the port thread.
    std::unique_ptr<CRPCRequest> GetRPCRequestToForward();
    bool NewRPCRequestAvailable() const;
    void NotifyRequestForwarded(std::unique_ptr<CRPCRequest> request, WORD receivingId, DWORD receiveStart);
    void NotifyRequestCancelled(WORD id, DWORD result);
    void NotifyLineBroken(DWORD code);
    void MonitorTimeouts(WORD receivingId, DWORD receiveStart);
    DWORD GetTOPeriod() const;
    void RecalculateTimeouts(WORD receivingId, DWORD receiveStart);
    // Ends a request that is out of time or given up: cancelled at the
    // peer, its caller told the result (0x10022 for a late one).
    void EndLateRequest(std::unique_ptr<CRPCRequest> request, DWORD result);
    // Ends the request of res with the result while it is still queued, or
    // awaited without its reply on the way (that one has the transfer's bound).
    void ExpireRequest(const CommResTp& res, DWORD result);
    // DoSWDevJob's wait for its request's end, with the bounds of the
    // request; on the GUI thread the windows are served. A stop of the
    // program (CancelForEnd, or the GUI thread's loops ending) gives the
    // request up at once.
    void AwaitReply(CommResTp& res, DWORD firstMs);
    enum class ReplyWait { kEnded, kTimedOut, kProgramEnds };
    ReplyWait WaitForReply(CEvent& event, DWORD ms);
    void RegisterSharedDevice(const CRPCPacket& packet);
    void UnregisterSharedDevice(const CRPCPacket& packet);
    void ProcessRcvdRequest(std::unique_ptr<CRPCPacket> packet);
    void ProcessRcvdReply(std::unique_ptr<CRPCPacket> packet);
    void ProcessCancelRequest(const CRPCPacket& packet);
    void SearchReqAndSendPercentMsgReply(const CRPCPacket& assembling);
    void CheckForwardedDevJobs();
    // An answer without data; one that ends a request held for the peer is
    // owed: it is queued whatever else is held for the peer.
    DWORD ReplyAtOnce(WORD id, DWORD result, bool owed = false);
    bool StopRequested() const { return m_StopTransfer; }
    // The job's view for CancelRPC: which request it sends, which reply it receives.
    void SetSending(const CRPCRequest* request, bool lastPartSent);
    void SetReceiving(WORD replyId);
    JobHndlTp TakeDropRequest();
    WORD TakeAbortReply();
    // Whether a request of the peer goes to the application it shares here.
    bool ForLocalApp(const CRPCPacket& request) const;
    // The peer's requests held here or on their way elsewhere.
    size_t RequestsHeld();
    // A limited peer: the charge of a packet queued for it that came
    // uncharged; null and refused when it is a reply with data that does
    // not fit (none is needed for others).
    std::unique_ptr<redir::ShareCharge> ChargeQueued(const CRPCPacket& packet, bool& refused);
    // Asks the transfer to close the line of a peer over its hard share.
    void CloseIfOverHard();
    // A limited peer begins a request: whether it is refused; else the
    // charge, empty yet, of the share of the connection it goes to (null
    // when that needs none). A peer notTaking what the line owes it, with
    // more than its soft share held, is refused.
    std::unique_ptr<redir::ShareCharge> AdmitRequest(const CRPCPacket& first, bool notTaking, bool& refused);
    // A reply for id begins to come: the charge, empty yet, of the share of
    // the caller it goes to (null when that needs none).
    std::unique_ptr<redir::ShareCharge> AdmitReply(WORD id);
    // A packet of the peer that begins with first is refused: the request's
    // caller, or the caller the reply goes to, gets 0xB0015 at once.
    void RefuseIncoming(const CRPCPacket& first);
    // The caller's request routed on under id gets the result instead of its reply.
    void RefuseRoutedReply(WORD id, DWORD result);
    // Queues a reply to the peer; one that does not fit its share goes as
    // the result 0xB0015 without data.
    DWORD QueueReply(std::unique_ptr<CRPCRequest> reply, WORD peerId);
    void NoteBytesRead(bool insidePacket);
    void NotePacketDone();

    CEvent m_DataTransferEv{false, true};
    CommResTp m_DataTransferRes{&m_DataTransferEv};
    std::atomic<bool> m_TransferStarted{false};
    std::atomic<bool> m_StopTransfer{false};
    std::atomic<bool> m_Ending{false};  // CancelForEnd came
    CEvent m_EndEv{false, true};        // set with m_Ending

    std::unique_ptr<CRedirOvArray> m_pRing;
    std::unique_ptr<CRedirConnTable> m_pOwnShares;
    std::mutex m_OwnSharesLock;  // guards creating the table
    std::unique_ptr<CRPCRefArray> m_pSendQueue;
    std::unique_ptr<CRPCRefArray> m_pAwaitingReply;
    std::unique_ptr<CRPCRefArray> m_pReceived;
    std::unique_ptr<CRPCLinkInfoMap> m_pReplyRoutes;
    std::unique_ptr<CRPCLinkInfoMap> m_pForwardRoutes;
    CRedirProtocol* m_pRedirProtocol = nullptr;  // the base's protocol, when framed

    mutable std::mutex m_TimerLock;
    DWORD m_TOStart = 0;
    DWORD m_TOPeriod = 0;

    std::atomic<int> m_ShareId{0};
    std::atomic<DWORD> m_ShareKey{0};
    std::atomic<CEvent*> m_pAppEvent{nullptr};

    std::mutex m_FwdJobsLock;
    std::vector<std::unique_ptr<FwdDevJobTp>> m_FwdJobs;

    // What the transfer job does now, for CancelRPC.
    std::mutex m_JobViewLock;
    JobHndlTp m_SendingHndl;
    bool m_SendingComplete = false;  // its last part is out, it is not awaited yet
    WORD m_ReceivingReplyId = 0;
    JobHndlTp m_DropHndl;
    JobHndlTp m_CancelWhenAwaited;   // cancelled too late to drop: the peer is told
    WORD m_AbortReplyId = 0;

    // A limited peer, as the transfer saw it.
    std::atomic<bool> m_PeerLimited{false};
    std::atomic<DWORD> m_PacketsDone{0};
    std::atomic<bool> m_InsidePacket{false};
    std::atomic<DWORD> m_LastByteTick{0};
    std::atomic<bool> m_OverHard{false};  // the transfer is to close the line
    // Replies whose route is gone and that are not queued yet.
    std::atomic<int> m_RepliesQueuing{0};
    // What is held to send to a limited peer; charges may outlive the connection.
    const std::shared_ptr<redir::PeerShare> m_pShare = std::make_shared<redir::PeerShare>();
};
