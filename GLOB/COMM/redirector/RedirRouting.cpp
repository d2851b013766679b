// What a redirector connection does with what arrives: requests for the
// local application or a local device, requests and replies routed on to
// another redirector connection, cancels, time-outs and a broken line.
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/FwdDevJob.h"
#include "COMM/redirector/RPCLinkInfoMap.h"
#include "COMM/redirector/RPCMarshal.h"
#include "COMM/redirector/RPCRefArray.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirShared.h"
#include "COMM/redirector/RedirTiming.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>

using namespace comm;

namespace {

constexpr DWORD kReplyResult = 6;   // offsets in a reply
constexpr DWORD kRedirRoutingReplyDataLength = 12;
constexpr DWORD kCancelId = 6;      // offsets in a cancel
constexpr DWORD kCancelReplyWanted = 8;
constexpr DWORD kShareTarget = 6;   // offsets in a share or revoke
constexpr DWORD kShareKey = 10;
constexpr DWORD kShareBody = 8;

CRedirConnection* AsRedir(CConnection* c) { return dynamic_cast<CRedirConnection*>(c); }

// A reply between its route and the send queue, counted while it is neither.
// A transfer whose peer ended its input may have sent the reply and still
// seen the count: it is woken once the count is down, or it would wait for a
// reply long gone. Any other transfer was woken by the queuing itself.
class ReplyQueuing {
public:
    ReplyQueuing(std::atomic<int>& count, CPort* port) : m_count(count), m_port(port) { ++m_count; }
    ~ReplyQueuing()
    {
        if (--m_count == 0 && m_port && m_port->InputEnded())
            m_port->TriggerPortEv(0);
    }
    ReplyQueuing(const ReplyQueuing&) = delete;
    ReplyQueuing& operator=(const ReplyQueuing&) = delete;

private:
    std::atomic<int>& m_count;
    CPort* const m_port;
};

}  // namespace

// Requests and replies --------------------------------------------------------

DWORD CRedirConnection::ReplyAtOnce(WORD id, DWORD result, bool owed)
{
    std::unique_ptr<CRPCRequest> reply(new (std::nothrow) CRPCRequest(CRPCRequest::Answer{}));
    std::unique_ptr<CGlbMem> none;
    DWORD code = reply ? reply->CreateReply(kRPCReply, {result, id, 0}, none) : kOutOfMemory;
    if (code != kOk)
        return code;
    // The charge must be on the packet before the reply is queued, since queuing gives the reply
    // away.
    if (m_PeerLimited) {
        reply->GetPacket()->SetCharge(
            m_pShare->ChargeAnswer(reply->GetPacket()->GetSize() + redir::PeerShare::kPacketCost, owed));
        CloseIfOverHard();
    }
    return ForwardRPCRequest(std::move(reply));
}

// A request takes one of three ways: into the queue for the local application, on to another
// redirector connection, or into a job on a local device. Here p is the peer's own number for the
// request, and each way notes a route from a local number back to p. Whatever cannot be placed
// with a connection or device is answered at once with the reason, so that the caller does not
// wait for nothing.
void CRedirConnection::ProcessRcvdRequest(std::unique_ptr<CRPCPacket> packet)
{
    const WORD p = packet->GetRequestID();
    const int a = packet->GetTargetID();
    const DWORD b = packet->GetTargetKey();
    if (ForLocalApp(*packet)) {
        std::unique_ptr<CRPCRequest> request(new (std::nothrow) CRPCRequest);
        if (request && request->GetRequestID() != 0) {
            const WORD z = request->GetRequestID();
            request->Attach(packet);
            // The route goes in before the request can be taken from the queue: SendReply silently
            // drops a reply whose number has no route. A null connection means that the answer
            // goes to this connection's own peer.
            m_pReplyRoutes->SetAt(z, p, nullptr);
            m_pReceived->Add(std::move(request));
        } else {
            zebutil::LogMsgLn(1, "CRedirConnection::ProcessRcvdRequest - Failed to insert RPCRequest into queue.");
        }
        if (CEvent* event = m_pAppEvent.load())
            event->SetEvent();
        return;
    }

    // Redirector connections are searched first, then shared devices, then this connection's own
    // shares; the first match wins.
    CConnection* target = RedirConnsGlb().Find(a, b);
    if (!target)
        target = redir::DevConnsShared().Find(a, b);
    if (!target && m_pOwnShares)
        target = m_pOwnShares->Find(a, b);
    // A target that goes while it is found is not shared any more either.
    const DWORD notShared = a < 0 ? kRedirAppNotShared : kRedirDeviceNotShared;
    DWORD code = target ? kOk : notShared;
    // When numbers run short, a connection that has already forwarded something is refused, while
    // one with nothing forwarded may still place a request.
    if (target && CRPCRequest::HeldIDs() >= kRoutedIdBound && !m_pForwardRoutes->IsEmpty()) {
        ReplyAtOnce(p, kNoBufferSpace);
        return;
    }

    if (target && AsRedir(target)) {
        // Each hop has its own number. If the peer sent 7, x is 40 and the target gives y = 41,
        // then a reply to 41 is led back by the target to 40 here, and from 40 to 7 for the peer.
        const WORD x = CRPCRequest::NextID();
        WORD y = 0;
        // The target's port thread may pass the reply back before this one
        // goes on: the way back must exist before the request is queued.
        m_pReplyRoutes->SetAt(x, p, nullptr);
        bool valid = CConnection::UseIfValid(target, [&] {
            code = AsRedir(target)->ForwardRPCRequest(packet, this, x, y);
        });
        // The lambda did not run, so code still holds the success set above and has to be
        // replaced.
        if (!valid)
            code = notShared;
        if (code == kOk) {
            // This route can only be noted now because y is known only after queuing. It serves
            // cancels, which must name the request by the target's number.
            m_pForwardRoutes->SetAt(x, y, AsRedir(target));
            // Answered or ended meanwhile: nothing waits on the target any more.
            RPCLinkInfoTp back;
            if (!m_pReplyRoutes->Lookup(x, back))
                m_pForwardRoutes->RemoveKey(x);
            return;
        }
        // The way back is removed first, so that the refusal sent below is the one answer to p.
        m_pReplyRoutes->RemoveKey(x);
        if (code != kNoBufferSpace)  // refused, not failed
            zebutil::LogMsgLn(1, "CRedirConnection::ProcessRcvdRequest - Forwarding failed!");
    } else if (target) {
        code = StartForwardedDevJob(*target, std::move(packet), p, b);
        if (code == kOk)
            return;
    }
    ReplyAtOnce(p, code);
}

DWORD CRedirConnection::StartForwardedDevJob(CConnection& target, std::unique_ptr<CRPCPacket> packet, WORD p,
                                             DWORD deviceAddress)
{
    const WORD x = CRPCRequest::NextID();
    std::unique_ptr<FwdDevJobTp> record;
    try {
        record = std::make_unique<FwdDevJobTp>(x, &target, m_pPort->GetPortEvent());
    } catch (const std::system_error&) {
        return kNoBufferSpace;  // no descriptor for the record's event
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // Read before the request head is cut off on the next line.
    const int jobParameter = packet->GetJobParameter();
    packet->DeleteHead(CRPCPacket::kRequestHeadSize);
    BYTE* data = nullptr;
    DWORD length = 0;
    DWORD timeout = 0;
    BYTE flags = 0;
    DWORD code = redir::UnmarshalReq(*packet, data, length, record->fileName, record->res, timeout, flags);
    // data points into the packet's memory. Moving the pointer into the record leaves those bytes
    // where they are and keeps them for as long as the record lives.
    record->data = std::move(packet);
    if (code != kOk)
        return code;
    const bool progress = flags & redir::kFlagSendProgress;
    const bool valid = CConnection::UseIfValid(&target, [&] {
        // The peer's number p goes along only if the peer asked for progress; the job's end is
        // reported through x instead.
        code = target.StartJob(data, length, record->fileName.empty() ? nullptr : record->fileName.c_str(),
                               record->res, timeout, nullptr, int(deviceAddress), jobParameter, true,
                               progress ? this : nullptr, progress ? p : 0);
    });
    if (!valid)
        code = kRedirDeviceNotShared;
    if (code != kOk)
        return code;
    try {
        std::lock_guard<std::mutex> guard(m_FwdJobsLock);
        m_FwdJobs.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        // The job runs on; its end is not waited for.
        return kOutOfMemory;
    }
    // CheckForwardedDevJobs passes x to SendReply, which finds p through this route.
    m_pReplyRoutes->SetAt(x, p, nullptr);
    return kOk;
}

DWORD CRedirConnection::ForwardRPCRequest(std::unique_ptr<CRPCPacket>& packet, CRedirConnection* source,
                                          WORD sourceId, WORD& id)
{
    // Refused before the packet is touched, so the caller still owns it and can answer.
    if (m_pReplyRoutes->GetCount() >= kRoutesPerTarget)
        return kNoBufferSpace;
    std::unique_ptr<CRPCRequest> request(new (std::nothrow) CRPCRequest);
    if (!request || request->GetRequestID() == 0)
        return kOutOfMemory;
    id = request->GetRequestID();
    request->Attach(packet);
    // Set before queuing, as the reply may arrive on another thread at once; taken back below if
    // queuing fails.
    m_pReplyRoutes->SetAt(id, sourceId, source);
    DWORD code = ForwardRPCRequest(std::move(request));
    if (code != kOk)
        m_pReplyRoutes->RemoveKey(id);
    return code;
}

DWORD CRedirConnection::ForwardRPCReply(std::unique_ptr<CRPCPacket>& packet, WORD x)
{
    // Counted before the route is taken, so there is no moment at which the reply shows neither in
    // the routes, nor in the count, nor in the send queue.
    const ReplyQueuing queuing(m_RepliesQueuing, m_pPort);
    RPCLinkInfoTp route;
    // Whoever takes the route owes the answer. A reply that comes after a cancel or a broken
    // target finds none and ends here.
    if (!m_pReplyRoutes->Take(x, route))
        return kRedirMalformed;
    m_pForwardRoutes->RemoveKey(x);
    std::unique_ptr<CRPCRequest> reply(new (std::nothrow) CRPCRequest(CRPCRequest::Answer{}));
    if (!reply)
        return kOutOfMemory;
    // The packet gets back the number under which the peer sent the request.
    reply->Attach(packet, route.otherId);
    return QueueReply(std::move(reply), route.otherId);
}

void CRedirConnection::RemoveRoutes(WORD id)
{
    m_pReplyRoutes->RemoveKey(id);
    m_pForwardRoutes->RemoveKey(id);
}

void CRedirConnection::EndRouteTo(WORD id, const CRedirConnection* gone)
{
    const ReplyQueuing queuing(m_RepliesQueuing, m_pPort);
    RPCLinkInfoTp forward;
    // A missing forward route does not stop the clean-up: ProcessRcvdRequest notes it only after
    // queuing, and the target may go in between. Only a route to a different connection shows that
    // the number now belongs to another request.
    if (m_pForwardRoutes->Lookup(id, forward) && forward.conn != gone)
        return;  // the id was taken again since
    RPCLinkInfoTp back;
    if (!m_pReplyRoutes->Take(id, back))
        return;  // answered already
    m_pForwardRoutes->RemoveKey(id);
    ReplyAtOnce(back.otherId, kJobCancelled, true);
}

void CRedirConnection::EndRouteFrom(WORD id, const CRedirConnection* gone)
{
    if (!m_pReplyRoutes->RemoveKeyOver(id, gone))
        return;  // answered already, or the id taken again since
    // If the request has not been sent yet, it is withdrawn, since nobody is left to receive its
    // reply.
    m_pSendQueue->TakeId(id);
}

void CRedirConnection::ProcessRcvdReply(std::unique_ptr<CRPCPacket> packet)
{
    const WORD y = packet->GetRequestID();
    DWORD r = packet->Read32(kReplyResult);
    RPCLinkInfoTp route;
    // A route means that the request came from elsewhere, and the packet is passed on unread.
    // Without one, the reply can only belong to a request that this side is awaiting itself.
    if (m_pReplyRoutes->Lookup(y, route)) {
        RemoveRoutes(y);
        CRedirConnection* next = route.conn ? route.conn : this;
        // Preset to a failure, so that only a successful forward counts as success.
        DWORD code = kRedirMalformed;
        if (!CConnection::UseIfValid(next, [&] { code = next->ForwardRPCReply(packet, route.otherId); }) ||
            code != kOk)
            zebutil::LogMsgLn(1, "CRedirConnection::ProcessRcvdReply - Forwarding failed!");
        return;
    }
    std::unique_ptr<CRPCRequest> request = m_pAwaitingReply->TakeId(y);
    if (!request || !request->Record())
        return;
    CommResTp& res = *request->Record();
    request->PostProgress(1000, 1000);
    // Limited to the packet's size, because a reply may be shorter than its head.
    packet->DeleteHead(std::min<DWORD>(packet->GetSize(), CRPCPacket::kReplyHeadSize));
    if (r == kOk && request->ReplyMarshalled()) {
        r = redir::UnmarshalReply(*packet, res);
        // The head's result says whether the request was carried out; the marshalled data hold the
        // job's own end result, which then takes its place.
        if (r == kOk)
            r = res.m_EndResult;
    } else if (r == kOk) {
        res.m_Reply.Move(*packet);
    }
    // The request refers to the record, so it goes first. Setting the end comes last because
    // whoever waits for it may then dispose of the record.
    request.reset();
    res.SetEndResult(r);
}

void CRedirConnection::NotifyRequestCancelled(WORD id, DWORD result)
{
    std::unique_ptr<CRPCRequest> request = m_pAwaitingReply->TakeId(id);
    if (!request)
        return;
    // Fetched before the request is released; as with a reply, the end is set after everything
    // else.
    CommResTp* res = request->Record();
    request.reset();
    if (res) {
        res->m_Reply.SetSize(0);
        res->SetEndResult(result);
    }
}

void CRedirConnection::NotifyRequestForwarded(std::unique_ptr<CRPCRequest> request, WORD receivingId,
                                              DWORD receiveStart)
{
    request->DetachPacket();
    request->SetSentAt(Now());
    // Read now, because the request is given away on the next line.
    const JobHndlTp h = request->Record() ? request->Record()->JobHndl() : JobHndlTp{};
    // Added before m_SendingHndl is cleared, so that a cancel finds the job either as being sent
    // or in the awaited list, with no gap between the two.
    m_pAwaitingReply->Add(std::move(request));
    bool cancelled = false;
    {
        // From here on a cancel finds the request in the awaited list.
        std::lock_guard<std::mutex> guard(m_JobViewLock);
        m_SendingHndl.Clear();
        // A cancel that came during sending left its handle here. An empty handle is excluded, or
        // a request without a record would match an empty mark.
        cancelled = !h.IsEmpty() && m_CancelWhenAwaited == h;
        if (cancelled)
            m_CancelWhenAwaited.Clear();
    }
    if (cancelled)
        CancelAwaitedRPC(h);
    RecalculateTimeouts(receivingId, receiveStart);
}

std::unique_ptr<CRPCRequest> CRedirConnection::GetRPCRequestToForward()
{
    // ExpireRequest and ProcessCancelRequest hold the same lock, so a request cannot leave the
    // queue for sending while they search for it.
    CStackCS lock(m_ConnCS);
    return m_pSendQueue->Take(0);
}

bool CRedirConnection::NewRPCRequestAvailable() const
{
    return !m_pSendQueue->IsEmpty();
}

// Shares announced by the peer --------------------------------------------------

void CRedirConnection::RegisterSharedDevice(const CRPCPacket& packet)
{
    // An announcement too short for both the target and its key is ignored, as reading them would
    // run past its end.
    if (packet.GetSize() < RPCPacketTp::kSize + kShareBody)
        return;
    RedirConnsGlb().Add(int(packet.Read32(kShareTarget)), int(packet.Read32(kShareKey)), this);
}

void CRedirConnection::UnregisterSharedDevice(const CRPCPacket& packet)
{
    if (packet.GetSize() < RPCPacketTp::kSize + kShareBody)
        return;
    RedirConnsGlb().Remove(int(packet.Read32(kShareTarget)), packet.Read32(kShareKey), this);
}

// Cancels from the peer -----------------------------------------------------------

void CRedirConnection::ProcessCancelRequest(const CRPCPacket& cancel)
{
    // The body is two bytes of request number and one byte that tells whether an answer is wanted.
    if (cancel.GetSize() < RPCPacketTp::kSize + 3)
        return;
    const WORD p = cancel.Read16(kCancelId);
    const bool replyWanted = cancel.GetPtr()[kCancelReplyWanted] != 0;
    CStackCS lock(m_ConnCS);
    WORD x = 0;
    // Routes of requests from this peer carry no connection, hence the nullptr. A request that
    // another connection placed here under the same number is not matched.
    if (!m_pReplyRoutes->FindByOther(p, nullptr, x))
        return;
    bool devJobCancelled = false;
    {
        std::lock_guard<std::mutex> guard(m_FwdJobsLock);
        for (auto& record : m_FwdJobs)
            if (record->id == x) {
                // The record stays in the list until CheckForwardedDevJobs finds that the job has
                // ended.
                record->res.CancelJob();
                devJobCancelled = true;
            }
    }
    RPCLinkInfoTp forward;
    if (m_pForwardRoutes->Lookup(x, forward)) {
        CRedirConnection* t = forward.conn;
        CConnection::UseIfValid(t, [&] {
            // The cancel goes on under the number the target knows, low byte first: 0x0129 is sent
            // as 29 01. If an answer is wanted, the routes stay on both sides, as the target's
            // reply needs them to travel back; otherwise both go now.
            BYTE body[3] = {BYTE(forward.otherId), BYTE(forward.otherId >> 8), BYTE(replyWanted ? 1 : 0)};
            t->QueueControlPacket(kRPCCancelRequest, body, sizeof body);
            if (!replyWanted)
                t->RemoveRoutes(forward.otherId);
        });
        if (!replyWanted)
            RemoveRoutes(x);
        return;
    }
    // The request may still be waiting for the local application, which then never sees it.
    m_pReceived->TakeId(x);
    if (replyWanted)
        ReplyAtOnce(p, kJobCancelled, true);
    m_pForwardRoutes->RemoveKey(x);
    if (!devJobCancelled)
        m_pReplyRoutes->RemoveKey(x);
}

// Progress, time-outs, line break ----------------------------------------------------

void CRedirConnection::SearchReqAndSendPercentMsgReply(const CRPCPacket& assembling)
{
    RPCPacketTp head;
    if (!assembling.GetHeader(head) || head.type != kRPCReply || assembling.GetSize() < CRPCPacket::kReplyHeadSize)
        return;
    // Safe to read only after the size check above; a length of 0 has to leave early because it is
    // the divisor below.
    const DWORD dataLength = assembling.Read32(kRedirRoutingReplyDataLength);
    if (dataLength == 0)
        return;
    const WORD id = assembling.GetRequestID();
    // 64 bits wide, because multiplying by 1000 would overflow 32 bits from about 4.3 MB on. The
    // progress is in thousandths: 2000 of 8000 bytes give 250.
    const uint64_t received = assembling.GetSize() - CRPCPacket::kReplyHeadSize;
    m_pAwaitingReply->ForEach([&](CRPCRequest& r) {
        if (r.GetRequestID() == id)
            r.PostProgress(1000, DWORD(received * 1000 / dataLength));
    });
}

DWORD CRedirConnection::GetTOPeriod() const
{
    // 0 means that a time-out is due, 0xFFFFFFFF that none is running; anything between is the
    // time left in milliseconds.
    std::lock_guard<std::mutex> guard(m_TimerLock);
    if (m_TOStart == 0)
        return 0xFFFFFFFF;
    const DWORD elapsed = Elapsed(m_TOStart);
    return elapsed >= m_TOPeriod ? 0 : m_TOPeriod - elapsed;
}

void CRedirConnection::MonitorTimeouts(WORD receivingId, DWORD receiveStart)
{
    if (GetTOPeriod() == 0)
        RecalculateTimeouts(receivingId, receiveStart);
}

// The request must already be out of the awaited list, so that a late reply cannot reach it too.
// The peer is told to stop without answering, and EndRequest takes over the released request.
void CRedirConnection::EndLateRequest(std::unique_ptr<CRPCRequest> request, DWORD result)
{
    SendCancelRPC(*request, false, kOk);
    RemoveRoutes(request->GetRequestID());
    CRPCRequest::EndRequest(request.release(), result);
}

void CRedirConnection::ExpireRequest(const CommResTp& res, DWORD result)
{
    const auto mine = [&](const CRPCRequest& r) { return r.Record() == &res; };
    CStackCS lock(m_ConnCS);
    // A request still in the queue was never sent, so the peer needs no cancel.
    if (std::unique_ptr<CRPCRequest> queued = m_pSendQueue->TakeIf(mine)) {
        CRPCRequest::EndRequest(queued.release(), result);
        return;
    }
    WORD receiving = 0;
    {
        std::lock_guard<std::mutex> guard(m_JobViewLock);
        receiving = m_ReceivingReplyId;
    }
    // A request whose reply is arriving right now is left alone; a receiving number of 0 means
    // that no reply is arriving.
    if (std::unique_ptr<CRPCRequest> awaited = m_pAwaitingReply->TakeIf(
            [&](const CRPCRequest& r) { return mine(r) && (receiving == 0 || r.GetRequestID() != receiving); }))
        EndLateRequest(std::move(awaited), result);
}

void CRedirConnection::RecalculateTimeouts(WORD receivingId, DWORD receiveStart)
{
    // Ends the requests whose time is up and sets the timer to the nearest deadline among the
    // others. It also clears out routes that have grown too old.
    const redir::Waits& waits = redir::RedirWaits();
    const DWORD idle = m_pPort->MaxIdleTime();
    const DWORD receiveAllowance =
        m_pRedirProtocol ? idle * 3 + waits.framedReceiveExtraMs : idle + waits.streamReceiveExtraMs;
    // Late requests are only noted during the walk and taken out afterwards, so that the list does
    // not change under ForEach.
    std::vector<WORD> late;
    DWORD smallest = 0xFFFFFFFF;
    m_pAwaitingReply->ForEach([&](CRPCRequest& r) {
        if (r.SentAt() == 0)
            return;
        const DWORD allowed = r.Timeout() + waits.replyMarginMs;
        const DWORD elapsed = Elapsed(r.SentAt());
        DWORD left = elapsed < allowed ? allowed - elapsed : 0;
        if (r.GetRequestID() == receivingId && receivingId != 0) {
            const DWORD receiving = Elapsed(receiveStart);
            // A reply that has begun to arrive gets its own allowance, and the longer time counts.
            // With no time left, but 2000 ms used of an allowance of 5000, the request lives for
            // another 3000 ms.
            left = std::max(left, receiving < receiveAllowance ? receiveAllowance - receiving : 0);
        }
        if (left == 0)
            late.push_back(r.GetRequestID());
        else
            smallest = std::min(smallest, left);
    });
    // The request may have been taken by someone else since the walk, so it is ended only if it is
    // still there.
    for (WORD id : late)
        if (std::unique_ptr<CRPCRequest> request = m_pAwaitingReply->TakeId(id))
            EndLateRequest(std::move(request), kRequestTimedOut);
    m_pReplyRoutes->Purge(waits.routeAgeMs);
    m_pForwardRoutes->Purge(waits.routeAgeMs);

    std::lock_guard<std::mutex> guard(m_TimerLock);
    if (m_pAwaitingReply->IsEmpty() || smallest == 0xFFFFFFFF) {
        m_TOStart = 0;
    } else {
        m_TOStart = Now();
        // 0 stands for a stopped timer, so a tick that happens to be 0 is moved to 1.
        if (m_TOStart == 0)
            m_TOStart = 1;
        m_TOPeriod = smallest;
    }
}

void CRedirConnection::NotifyLineBroken(DWORD code)
{
    // Everything held is released first; the application is woken afterwards and learns of the
    // break from GetRequestToProcess, which returns the line's code.
    ReleaseAll(code);
    if (CEvent* event = m_pAppEvent.load())
        event->SetEvent();
    m_pPort->SendLineClosedNotification(code);
}

// Server side -------------------------------------------------------------------------

DWORD CRedirConnection::GetRequestToProcess(WORD& id, std::unique_ptr<CGlbMem>& data)
{
    id = 0;
    data.reset();
    if (!m_pReceived)
        return kWrongState;
    CStackCS lock(m_ConnCS);
    DWORD code = kOk;
    if (m_pPort->LineBroken(code))
        return code;
    std::unique_ptr<CRPCRequest> request = m_pReceived->Take(0);
    if (!request)
        return kOk;
    // This is the local number, which the application must hand to SendReply. Success with id 0
    // means that nothing is waiting.
    id = request->GetRequestID();
    data = request->DetachData();
    return kOk;
}

DWORD CRedirConnection::SendReply(WORD id, DWORD result, std::unique_ptr<CGlbMem> data)
{
    const ReplyQueuing queuing(m_RepliesQueuing, m_pPort);
    RPCLinkInfoTp route;
    // No route means that the request was cancelled or dropped meanwhile. The reply is discarded
    // and reported as success, since nobody waits for it.
    if (!m_pReplyRoutes || !m_pReplyRoutes->Lookup(id, route))
        return kOk;
    m_pReplyRoutes->RemoveKey(id);
    // Taken before data is handed to CreateReply.
    const DWORD length = data ? data->GetSize() : 0;
    std::unique_ptr<CRPCRequest> reply(new (std::nothrow) CRPCRequest(CRPCRequest::Answer{}));
    DWORD code = reply ? reply->CreateReply(kRPCReply, {result, route.otherId, length}, data) : kOutOfMemory;
    return code == kOk ? QueueReply(std::move(reply), route.otherId) : code;
}

void CRedirConnection::CheckForwardedDevJobs()
{
    // Handles one ended job per round and searches afresh each time, because the list may change
    // while the lock is free. Marshalling and sending happen outside the lock, so they do not hold
    // up others who need the list.
    for (;;) {
        std::unique_ptr<FwdDevJobTp> record;
        {
            std::lock_guard<std::mutex> guard(m_FwdJobsLock);
            auto it = std::find_if(m_FwdJobs.begin(), m_FwdJobs.end(), [](auto& r) { return r->Ended(); });
            if (it == m_FwdJobs.end())
                return;
            record = std::move(*it);
            m_FwdJobs.erase(it);
        }
        record->AwaitEnd();  // at once: its end sets the event right after the word
        std::unique_ptr<CGlbMem> reply;
        // If marshalling fails, its code becomes the result in the reply, so the peer still gets
        // an answer.
        const DWORD code = redir::MarshalReply(record->res, reply);
        SendReply(record->id, code, std::move(reply));
    }
}
