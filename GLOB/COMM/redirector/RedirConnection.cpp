#include "COMM/redirector/RedirConnection.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/PortTypes.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/FwdDevJob.h"
#include "COMM/redirector/RPCLinkInfoMap.h"
#include "COMM/redirector/RPCMarshal.h"
#include "COMM/redirector/RPCRefArray.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirJob.h"
#include "COMM/redirector/RedirOverlapped.h"
#include "COMM/redirector/RedirProtocol.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirShared.h"
#include "COMM/redirector/RedirTiming.h"
#include "PLATFORM/sync/GuiWait.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

using namespace comm;

namespace {

constexpr DWORD kFramedBufferSize = 4246;
constexpr DWORD kStreamBufferSize = 32812;
constexpr DWORD kSendSlots = 3;
constexpr DWORD kMinStartWait = 200;
constexpr DWORD kMaxStartWait = 5000;
constexpr int kMinShareId = -32768;
// How often a given-up request is asked again to end while the transfer holds it.
constexpr DWORD kCancelRepeatMs = 50;
// How long a given-up request is asked to end before its line is cut: the
// transfer cannot drop a request whose parts the far side does not take.
constexpr DWORD kCancelBoundMs = 2000;
// How long a stop lets the transfer's last sends go out: a far side that
// takes nothing would hold the caller for the transfer's whole finishMs.
constexpr DWORD kStopGraceMs = 2000;

void PutLE(BYTE* p, uint64_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        p[k] = BYTE(v >> (8 * k));
}

}  // namespace

CRedirConnection::CRedirConnection() = default;

CRedirConnection::~CRedirConnection()
{
    m_pShare->SetOwner(nullptr);
    // The transfer job uses everything below on the port thread: it ends first.
    LeavePort();
    // A transfer job still queued would end its record, a member, after it went.
    TakeQueuedTransfer();
    EndForwardedDevJobs();
    if (m_pOwnShares) {
        redir::DevConnsShared().RemoveAllOf(*m_pOwnShares);
        m_pOwnShares.reset();
    }
    RedirConnsGlb().RemoveConn(this);
    ReleaseAll(kJobCancelled);
    m_pSendQueue.reset();
    m_pAwaitingReply.reset();
    m_pReceived.reset();
    m_pReplyRoutes.reset();
    m_pForwardRoutes.reset();
    m_pRing.reset();
}

void CRedirConnection::EndOtherSides(CRPCLinkInfoMap* routes,
                                     void (CRedirConnection::*end)(WORD, const CRedirConnection*))
{
    if (!routes)
        return;
    for (const auto& entry : routes->TakeAll()) {
        CRedirConnection* other = entry.second.conn;
        const WORD otherId = entry.second.otherId;
        if (other)
            CConnection::UseIfValid(other, [&] { (other->*end)(otherId, this); });
    }
}

void CRedirConnection::ReleaseAll(DWORD result)
{
    for (CRPCRefArray* list : {m_pSendQueue.get(), m_pAwaitingReply.get(), m_pReceived.get()})
        if (list)
            list->EndAll(result);
    // Requests other connections forwarded here end there too, at once:
    // their callers would wait for them, and be held back, until the routes aged.
    EndOtherSides(m_pReplyRoutes.get(), &CRedirConnection::EndRouteTo);
    // What the peer routed on ends at its targets at once, so that their
    // ids are free again; a late answer finds no route and is dropped.
    EndOtherSides(m_pForwardRoutes.get(), &CRedirConnection::EndRouteFrom);
}

CRedirConnTable& CRedirConnection::RedirConnsGlb()
{
    return redir::RedirConnsShared();
}

DWORD CRedirConnection::Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress)
{
    delete protocol;  // the connection makes its own
    if (!port)
        return kWrongState;
    if (deviceAddress > 0 || deviceAddress < kMinShareId)
        return kInvalidArgument;
    return InitRedir(port, deviceAddress, 0, portAddress);
}

DWORD CRedirConnection::InitRedir(CPort* port, int shareId, DWORD shareKey, int portAddress)
{
    if (!port)
        return kWrongState;
    std::unique_ptr<CRedirProtocol> protocol;
    if (!(port->GetPropertyFlags(nullptr) & kPropTcp)) {
        protocol.reset(new (std::nothrow) CRedirProtocol(port));
        if (!protocol)
            return kOutOfMemory;
        port->SetBufferSizes(int(kFramedBufferSize), int(kFramedBufferSize));
    } else {
        port->SetBufferSizes(int(kStreamBufferSize), int(kStreamBufferSize));
    }
    CRedirProtocol* framing = protocol.get();
    const DWORD result = CConnection::Init(port, protocol.release(), shareId, portAddress);
    if (result != kOk)
        return result;
    m_pRedirProtocol = framing;
    m_pRing = std::make_unique<CRedirOvArray>(port, kSendSlots);
    m_pSendQueue = std::make_unique<CRPCRefArray>();
    m_pAwaitingReply = std::make_unique<CRPCRefArray>();
    m_pReceived = std::make_unique<CRPCRefArray>();
    m_pReplyRoutes = std::make_unique<CRPCLinkInfoMap>();
    m_pForwardRoutes = std::make_unique<CRPCLinkInfoMap>();
    m_ShareId = shareId;
    m_ShareKey = shareKey;
    return kOk;
}

CJob* CRedirConnection::CreateJob(bool jobFlag)
{
    return new (std::nothrow) CRedirJob(jobFlag);
}

bool CRedirConnection::CanBeDestroyed(DWORD& reason)
{
    const bool busy = (m_pSendQueue && !m_pSendQueue->IsEmpty()) ||
                      (m_pAwaitingReply && !m_pAwaitingReply->IsEmpty()) ||
                      (m_pReceived && !m_pReceived->IsEmpty()) || (m_pReplyRoutes && !m_pReplyRoutes->IsEmpty()) ||
                      (m_pForwardRoutes && !m_pForwardRoutes->IsEmpty());
    reason = busy ? kJobPending : kOk;
    return !busy;
}

bool CRedirConnection::PeerAwaitsReply()
{
    if (!m_pReplyRoutes || !m_pSendQueue)
        return false;
    // A request of the peer, for this side or routed on, keeps its way back
    // (over no other connection) until its reply is queued; in this order,
    // a reply on its way from the one to the other is not missed.
    if (m_pReplyRoutes->HasRouteOver(nullptr) || m_RepliesQueuing != 0)
        return true;
    bool replyQueued = false;
    m_pSendQueue->ForEach([&](CRPCRequest& queued) {
        replyQueued = replyQueued || (queued.GetPacket() && queued.GetPacket()->GetType() == kRPCReply);
    });
    return replyQueued;
}

DWORD CRedirConnection::Destroy()
{
    LeavePort();
    delete this;
    return kOk;
}

// Data transfer --------------------------------------------------------------

DWORD CRedirConnection::StartDataTransfer(DWORD waitMs)
{
    if (!m_pPort || !m_pSendQueue)
        return kWrongState;
    // Nothing would ever carry a request over a port that is not open.
    if (!m_pPort->IsOpen())
        return kPortNotOpen;
    {
        CStackCS lock(m_ConnCS);
        if (m_TransferStarted)
            return kRedirTransferStarted;
        m_DataTransferRes.Recycle();
        const JobHndlTp handle(ObjectId(), JobHndlTp::kDataTransfer);
        m_DataTransferRes.SetJobHndl(handle);
        std::unique_ptr<CRedirJob> job(new (std::nothrow) CRedirJob(false));
        DWORD result = job ? job->InitTransfer(&m_DataTransferRes) : kOutOfMemory;
        if (result != kOk)
            return result;
        try {
            m_Jobs.push_back({handle, std::move(job)});
        } catch (const std::bad_alloc&) {
            zebutil::LogMsgLn(1, "CRedirConnection::StartDataTransfer failed - no memory available!");
            return kOutOfMemory;
        }
        m_StopTransfer = false;
        m_TransferStarted = true;
        {
            std::lock_guard<std::mutex> guard(m_TimerLock);
            m_TOStart = 0;
        }
        m_pPort->TriggerPortEv(0);
    }
    if (waitMs != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(waitMs, kMinStartWait, kMaxStartWait)));
    return kOk;
}

DWORD CRedirConnection::StopDataTransfer()
{
    if (!m_TransferStarted)
        return kOk;
    bool wasQueued = false;
    {
        CStackCS lock(m_ConnCS);
        // Still queued: a transfer job cannot be cancelled, so it is taken
        // out here; left behind it would run later and never stop.
        wasQueued = TakeQueuedTransfer();
        if (!wasQueued)
            m_StopTransfer = true;
    }
    if (!wasQueued) {
        m_pPort->TriggerPortEv(0);
        AwaitTransferEnd();
    }
    {
        std::lock_guard<std::mutex> guard(m_TimerLock);
        m_TOStart = 0;
    }
    {
        // Under the lock that queues: no request slips in behind the stop.
        CStackCS lock(m_ConnCS);
        m_TransferStarted = false;
        // Nothing sends them any more, and no reply to them will be read.
        m_pSendQueue->EndAll(kJobCancelled);
        m_pAwaitingReply->EndAll(kJobCancelled);
    }
    m_DataTransferRes.Recycle();
    return kOk;
}

void CRedirConnection::AwaitTransferEnd()
{
    if (plat::WaitServingGuiFor(m_DataTransferEv, kStopGraceMs))
        return;
    // The last sends are given up: the port's event ends the transfer's wait
    // for them, set again until the end came, since the transfer may have
    // taken it before it began that wait.
    do
        m_pPort->TriggerPortEv(0);
    while (!plat::WaitServingGuiFor(m_DataTransferEv, kCancelRepeatMs));
}

bool CRedirConnection::TakeQueuedTransfer()
{
    CStackCS lock(m_ConnCS);
    for (auto it = m_Jobs.begin(); it != m_Jobs.end(); ++it) {
        if (it->hndl.type == JobHndlTp::kDataTransfer) {
            m_Jobs.erase(it);
            m_DataTransferRes.SetEndResult(kJobCancelled);
            return true;
        }
    }
    return false;
}

void CRedirConnection::EndForwardedDevJobs()
{
    std::vector<std::unique_ptr<FwdDevJobTp>> records;
    {
        std::lock_guard<std::mutex> guard(m_FwdJobsLock);
        records.swap(m_FwdJobs);
    }
    // A device job still running writes into its record: it is cancelled
    // and its end awaited on the record's own event (the port thread takes
    // the port event's signals).
    for (auto& record : records) {
        if (!record->Ended())
            record->res.CancelJob();
        record->AwaitEnd();
    }
}

bool CRedirConnection::DataTransferStarted()
{
    return m_TransferStarted;
}

// Client operations -----------------------------------------------------------

DWORD CRedirConnection::StartJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                                 DWORD timeout, WndMsgTp* progress, int deviceAddress, int portAddress,
                                 bool jobFlag, CConnection*, WORD)
{
    if ((fileName && *fileName) || deviceAddress > 0 || deviceAddress < kMinShareId || jobFlag) {
        res.SetEndResult(kInvalidArgument);
        return kInvalidArgument;
    }
    return StartSWDevJob(request, length, res, timeout, progress, deviceAddress, 0, portAddress);
}

DWORD CRedirConnection::StartSWDevJob(void* data, DWORD length, CommResTp& res, DWORD timeout,
                                      WndMsgTp* progress, int targetId, DWORD targetKey, int jobParameter)
{
    if (targetId == 0 || targetId == -1)
        targetId = m_ShareId;
    if (targetKey == 0)
        targetKey = m_ShareKey;
    if (jobParameter == -1) {
        int deviceAddress = 0;
        GetInfo(deviceAddress, jobParameter);
    }
    if (targetId == 0)
        targetId = kServerTarget;
    return StartJobIntern(data, length, res, timeout, progress, targetId, targetKey, jobParameter);
}

DWORD CRedirConnection::StartJobIntern(void* data, DWORD length, CommResTp& res, DWORD timeout,
                                       WndMsgTp* progress, int targetId, DWORD targetKey, int jobParameter)
{
    CStackCS lock(m_ConnCS);
    DWORD code = kOk;
    if (!data || length == 0)
        code = kInvalidArgument;
    else if (m_Ending)
        code = kJobCancelled;
    else if (!m_TransferStarted)
        code = kWrongState;
    if (code != kOk) {
        res.SetEndResult(code);
        return code;
    }
    std::unique_ptr<CRPCRequest> request(new (std::nothrow) CRPCRequest);
    code = request ? request->CreateRequest(kRPCRequest, data, length, &res, timeout, progress, targetId, targetKey,
                                            jobParameter)
                   : kOutOfMemory;
    if (code != kOk) {
        res.SetEndResult(code);
        return code;
    }
    // Pending before it is queued: the transfer may end it at once.
    res.SetJobHndl(JobHndlTp(ObjectId(), JobHndlTp::kRemoteCall));
    res.m_EndResult = kStatusBusy;
    res.SetCallerWord(kStatusBusy);
    return ForwardRPCRequest(std::move(request));
}

DWORD CRedirConnection::StartPTDevJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                                      DWORD timeout, WndMsgTp* progress, int remoteProtocolId, int deviceAddress,
                                      int portAddress)
{
    if (remoteProtocolId <= 0) {
        zebutil::LogMsgLn(1, "CRedirConnection::StartPTDevJob - DevProtocolID invalid.");
        res.SetEndResult(kInvalidArgument);
        return kInvalidArgument;
    }
    std::unique_ptr<CGlbMem> marshalled;
    DWORD code = redir::MarshalReq(request, length, fileName, res, timeout, marshalled);
    if (code == kOk && !marshalled) {
        zebutil::LogMsgLn(1, "CRedirConnection::StartPTDevJob - MarshalledData invalid.");
        code = kRedirMalformed;
    }
    if (code != kOk) {
        res.SetEndResult(code);
        return code;
    }
    return StartJobIntern(marshalled->GetPtr(), marshalled->GetSize(), res,
                          timeout + redir::RedirWaits().passThroughExtraMs, progress, remoteProtocolId,
                          DWORD(deviceAddress), portAddress);
}

DWORD CRedirConnection::DoSWDevJob(void* data, DWORD length, CommResTp& res, DWORD timeout, WndMsgTp* progress,
                                   int targetId, DWORD targetKey, int jobParameter)
{
    if (res.m_pEvent)
        res.m_pEvent->ResetEvent();
    // The transfer ends a request whose reply is late; the caller's own bound
    // also ends one that the transfer never sent.
    const redir::Waits& waits = redir::RedirWaits();
    const DWORD firstMs = timeout >= INFINITE - waits.replyMarginMs ? INFINITE : timeout + waits.replyMarginMs;
    CEvent done(false, true);
    CEvent* const callerEvent = res.m_pEvent;
    if (!callerEvent)
        res.m_pEvent = &done;
    DWORD result = StartSWDevJob(data, length, res, timeout, progress, targetId, targetKey, jobParameter);
    if (result == kOk) {
        AwaitReply(res, firstMs);
        result = res.m_EndResult;
    }
    res.m_pEvent = callerEvent;
    return result;
}

void CRedirConnection::CancelForEnd()
{
    {
        // Under the lock that queues: no request slips in behind the cancel.
        CStackCS lock(m_ConnCS);
        m_Ending = true;
    }
    m_EndEv.SetEvent();
}

CRedirConnection::ReplyWait CRedirConnection::WaitForReply(CEvent& event, DWORD ms)
{
    if (!plat::WaitsServeGui()) {
        CEvent* const events[] = {&event, &m_EndEv};
        switch (plat::WaitForAny(events, {}, ms)) {
        case WAIT_OBJECT_0: return ReplyWait::kEnded;
        case WAIT_TIMEOUT: return ReplyWait::kTimedOut;
        default: return ReplyWait::kProgramEnds;
        }
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (plat::WaitServingGui(event, [this] { return m_Ending.load(); }, false, ms))
        return ReplyWait::kEnded;
    return ms != INFINITE && Clock::now() >= deadline && !m_Ending ? ReplyWait::kTimedOut : ReplyWait::kProgramEnds;
}

void CRedirConnection::AwaitReply(CommResTp& res, DWORD firstMs)
{
    using Clock = std::chrono::steady_clock;
    for (DWORD ms = firstMs;; ms = redir::RedirWaits().portWaitMs) {
        const ReplyWait waited = WaitForReply(*res.m_pEvent, ms);
        if (waited == ReplyWait::kEnded)
            return;
        if (waited == ReplyWait::kProgramEnds)
            break;
        ExpireRequest(res, kRequestTimedOut);
    }
    // Ended here, not after the peer's silence: a request the transfer sends
    // or receives right now is dropped there. One whose parts the far side
    // does not take cannot be dropped: after a bound the line is cut, which
    // ends every request on it at the transfer's next pass (woken here).
    const Clock::time_point cutAt = Clock::now() + std::chrono::milliseconds(kCancelBoundMs);
    do {
        ExpireRequest(res, kJobCancelled);
        res.CancelJob();
        if (Clock::now() >= cutAt) {
            m_pPort->PretendLineBroken(kJobCancelled);
            m_pPort->TriggerPortEv(0);
        }
    } while (res.m_pEvent->Wait(kCancelRepeatMs) == WAIT_TIMEOUT);
}

DWORD CRedirConnection::QueueControlPacket(BYTE type, const void* body, DWORD length)
{
    std::unique_ptr<CRPCRequest> request(new (std::nothrow) CRPCRequest(CRPCRequest::Answer{}));
    DWORD code = request ? request->Create(type, body, length) : kOutOfMemory;
    if (code != kOk)
        return code;
    return ForwardRPCRequest(std::move(request));
}

DWORD CRedirConnection::ShareApp(WORD shareId, DWORD shareKey, CEvent* event)
{
    if (m_pAppEvent.load() || !m_TransferStarted)
        return kWrongState;
    if (!(shareId & 0x8000))
        return kInvalidArgument;
    const int id = int16_t(shareId);
    if (shareId != kServerShareId) {
        BYTE body[8];
        PutLE(body, DWORD(id), 4);
        PutLE(body + 4, shareKey, 4);
        DWORD code = QueueControlPacket(kRPCShare, body, sizeof body);
        if (code != kOk)
            return code;
    }
    m_ShareId = id;
    m_ShareKey = shareKey;
    m_pAppEvent = event;
    return kOk;
}

namespace {

// A shared device connection's id and key; 2 when it has none.
DWORD DeviceTarget(CConnection* conn, DWORD& key, int& id)
{
    if (!conn)
        return kInvalidArgument;
    if (key == 0) {
        int deviceAddress = 0, portAddress = 0;
        conn->GetInfo(deviceAddress, portAddress);
        key = DWORD(deviceAddress);
    }
    if (key == 0)
        return kInvalidArgument;
    conn->GetInfo(id);
    return id == -1 ? kInvalidArgument : kOk;
}

}  // namespace

CRedirConnTable& CRedirConnection::OwnShares()
{
    std::lock_guard<std::mutex> guard(m_OwnSharesLock);
    if (!m_pOwnShares)
        m_pOwnShares = std::make_unique<CRedirConnTable>();
    return *m_pOwnShares;
}

DWORD CRedirConnection::ShareDevice(CConnection* conn, DWORD key)
{
    int id = -1;
    DWORD code = DeviceTarget(conn, key, id);
    if (code != kOk)
        return code;
    BYTE body[8];
    PutLE(body, DWORD(id), 4);
    PutLE(body + 4, key, 4);
    code = QueueControlPacket(kRPCShare, body, sizeof body);
    if (code == kOk)
        OwnShares().Add(id, int(key), conn);
    return code;
}

DWORD CRedirConnection::RevokeShare(CConnection* conn, DWORD key)
{
    int id = m_ShareId;
    if (conn) {
        DWORD code = DeviceTarget(conn, key, id);
        if (code != kOk)
            return code;
    } else {
        if (id >= 0)
            return kWrongState;
        key = m_ShareKey;
    }
    BYTE body[8];
    PutLE(body, DWORD(id), 4);
    PutLE(body + 4, key, 4);
    DWORD code = QueueControlPacket(kRPCRevokeShare, body, sizeof body);
    if (code != kOk)
        return code;
    if (conn) {
        OwnShares().Remove(id, key);
    } else {
        m_ShareId = 0;
        m_ShareKey = 0;
        m_pAppEvent = nullptr;
    }
    return kOk;
}

DWORD CRedirConnection::RegisterSharedDevice(CConnection* conn, int key)
{
    if (!conn || key == 0)
        return kInvalidArgument;
    int id = -1;
    conn->GetInfo(id);
    CRedirConnTable& table = OwnShares();
    table.RemoveConn(conn);
    table.Add(id, key, conn);
    return kOk;
}

void CRedirConnection::UnregisterSharedDevice(CConnection* conn)
{
    OwnShares().RemoveConn(conn);
}

DWORD CRedirConnection::SendNotification(WORD kind, DWORD value, uint64_t value64)
{
    BYTE body[14];
    PutLE(body, kind, 2);
    PutLE(body + 2, value, 4);
    PutLE(body + 6, value64, 8);
    return QueueControlPacket(kRPCNotification, body, sizeof body);
}

// Queueing and cancelling -----------------------------------------------------

DWORD CRedirConnection::ForwardRPCRequest(std::unique_ptr<CRPCRequest> request)
{
    DWORD code = kWrongState;
    if (m_pSendQueue && m_pPort && !m_pPort->LineBroken(code))
        code = kOk;
    CRPCPacket* packet = request->GetPacket();
    if (code == kOk && packet && !packet->Charged()) {
        bool refused = false;
        packet->SetCharge(ChargeQueued(*packet, refused));
        if (refused)
            code = kNoBufferSpace;
    }
    if (code != kOk) {
        CRPCRequest::EndRequest(request.release(), code);
        return code;
    }
    m_pSendQueue->Add(std::move(request));
    // Always wake: two threads adding at once could both see a second entry.
    m_pPort->TriggerPortEv(0);
    return kOk;
}

DWORD CRedirConnection::CancelRPC(JobHndlTp h)
{
    if (!m_pSendQueue)
        return kCannotCancel;
    CStackCS lock(m_ConnCS);
    auto ownedBy = [h](const CRPCRequest& r) { return r.Record() && r.Record()->JobHndl() == h; };
    if (auto queued = m_pSendQueue->TakeIf(ownedBy)) {
        CRPCRequest::EndRequest(queued.release(), kJobCancelled);
        return kOk;
    }
    if (!m_TransferStarted)
        return kCannotCancel;
    {
        std::lock_guard<std::mutex> guard(m_JobViewLock);
        if (!m_SendingHndl.IsEmpty() && m_SendingHndl == h) {
            // Once its last part is out it can no longer be dropped, and the
            // awaited list does not hold it yet: the hand-over cancels it.
            if (m_SendingComplete) {
                m_CancelWhenAwaited = h;
                return kOk;
            }
            m_DropHndl = h;
            m_pPort->TriggerPortEv(0);
            return kOk;
        }
        bool receiving = false;
        m_pAwaitingReply->ForEach([&](CRPCRequest& r) {
            receiving = receiving || (r.GetRequestID() == m_ReceivingReplyId && ownedBy(r));
        });
        if (m_ReceivingReplyId != 0 && receiving) {
            m_AbortReplyId = m_ReceivingReplyId;
            m_pPort->TriggerPortEv(0);
            return kOk;
        }
    }
    return CancelAwaitedRPC(h);
}

DWORD CRedirConnection::CancelAwaitedRPC(JobHndlTp h)
{
    auto ownedBy = [h](const CRPCRequest& r) { return r.Record() && r.Record()->JobHndl() == h; };
    // Under the list's lock the request cannot be taken out and deleted.
    DWORD result = kCannotCancel;
    bool found = false;
    m_pAwaitingReply->ForEach([&](CRPCRequest& r) {
        if (found || !ownedBy(r))
            return;
        found = true;
        if (!r.ReplyMarshalled()) {
            SendCancelRPC(r, true, kOk);
            result = kOk;
        }
    });
    return result;
}

void CRedirConnection::SendCancelRPC(CRPCRequest& request, bool replyWanted, DWORD result)
{
    if (request.CancelSent())
        return;
    BYTE body[3];
    PutLE(body, request.GetRequestID(), 2);
    body[2] = replyWanted ? 1 : 0;
    QueueControlPacket(kRPCCancelRequest, body, sizeof body);
    request.SetCancelSent();
    if (!replyWanted && result != kOk && request.Record())
        request.Record()->SetEndResult(result);
}

void CRedirConnection::SetSending(const CRPCRequest* request, bool lastPartSent)
{
    std::lock_guard<std::mutex> guard(m_JobViewLock);
    m_SendingHndl.Clear();
    m_SendingComplete = lastPartSent;
    if (request && request->Record())
        m_SendingHndl = request->Record()->JobHndl();
    else
        m_CancelWhenAwaited.Clear();  // the request ended without being awaited
    // A drop asked for while the last part went out came too late.
    if (lastPartSent && !m_DropHndl.IsEmpty() && m_DropHndl == m_SendingHndl) {
        m_CancelWhenAwaited = m_DropHndl;
        m_DropHndl.Clear();
    }
}

void CRedirConnection::SetReceiving(WORD replyId)
{
    std::lock_guard<std::mutex> guard(m_JobViewLock);
    m_ReceivingReplyId = replyId;
}

JobHndlTp CRedirConnection::TakeDropRequest()
{
    std::lock_guard<std::mutex> guard(m_JobViewLock);
    JobHndlTp h = m_DropHndl;
    m_DropHndl.Clear();
    return h;
}

WORD CRedirConnection::TakeAbortReply()
{
    std::lock_guard<std::mutex> guard(m_JobViewLock);
    WORD id = m_AbortReplyId;
    m_AbortReplyId = 0;
    return id;
}
