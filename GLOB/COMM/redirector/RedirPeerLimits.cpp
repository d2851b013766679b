// A server's limits on a peer it cannot trust: what may be held for the
// peer, what is refused beyond it, and what the peer sent so far.
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/FwdDevJob.h"
#include "COMM/redirector/RPCLinkInfoMap.h"
#include "COMM/redirector/RPCRefArray.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirConnection.h"

using namespace comm;

void CRedirConnection::LimitPeer()
{
    m_LastByteTick = Now();
    m_PeerLimited = true;
}

CRedirConnection::PeerActivity CRedirConnection::GetPeerActivity() const
{
    PeerActivity activity;
    const DWORD packets = m_PacketsDone;
    activity.packetDone = packets != 0;
    activity.cameBack = packets > 1;
    activity.insidePacket = m_InsidePacket;
    activity.quietMs = Elapsed(m_LastByteTick);
    return activity;
}

size_t CRedirConnection::RequestsHeld()
{
    // Requests routed on to another connection or a device wait there for
    // their answers; those for the server's own application wait here; the
    // answers that ended held requests wait to be sent.
    size_t held = m_pForwardRoutes->GetCount() + m_pReceived->GetSize() + m_pShare->HeldOwed();
    std::lock_guard<std::mutex> guard(m_FwdJobsLock);
    return held + m_FwdJobs.size();
}

bool CRedirConnection::ForLocalApp(const CRPCPacket& request) const
{
    const int shareId = m_ShareId;
    const DWORD key = request.GetTargetKey();
    return shareId < 0 && request.GetTargetID() == shareId && (key == 0 || key == m_ShareKey);
}

std::unique_ptr<redir::ShareCharge> CRedirConnection::ChargeShare(uint64_t size, bool& refused, uint64_t share)
{
    refused = false;
    if (!m_PeerLimited)
        return nullptr;
    std::unique_ptr<redir::ShareCharge> charge = m_pShare->TryCharge(size, share);
    refused = charge == nullptr;
    return charge;
}

std::unique_ptr<redir::ShareCharge> CRedirConnection::AdmitRequest(const CRPCPacket& first, uint64_t size,
                                                                   bool notTaking, bool& refused)
{
    // A caller that reads nothing would keep the programs it calls busy, at
    // the pace it writes, with answers that are dropped at its share.
    const bool repliesPile =
        m_pShare->HeldBytes() != 0 || m_pShare->HeldSmallPackets() != 0 || m_pShare->HeldOwed() != 0;
    // The server's own commands (keep-alive, share, cancel) wait only in the
    // queue the server works through: a caller at its bound of requests held
    // elsewhere still gets them, and that queue has a bound of its own.
    const size_t held = first.GetTargetID() == kServerTarget ? m_pReceived->GetSize() : RequestsHeld();
    refused = (notTaking && repliesPile) || held >= kHeldPacketLimit;
    std::unique_ptr<redir::ShareCharge> charge;
    if (!refused && !ForLocalApp(first)) {
        // A target not found here is answered once the request is whole.
        CConnection* target = RedirConnsGlb().Find(first.GetTargetID(), first.GetTargetKey());
        auto* redir = dynamic_cast<CRedirConnection*>(target);
        if (redir)
            CConnection::UseIfValid(redir, [&] { charge = redir->ChargeShare(size, refused, redir::PeerShare::kRequestBytes); });
    }
    if (refused)
        ReplyAtOnce(first.GetRequestID(), kNoBufferSpace);
    return charge;
}

std::unique_ptr<redir::ShareCharge> CRedirConnection::AdmitReply(WORD id, uint64_t size, bool& refused)
{
    refused = false;
    RPCLinkInfoTp route;
    if (!m_pReplyRoutes->Lookup(id, route) || !route.conn)
        return nullptr;
    std::unique_ptr<redir::ShareCharge> charge;
    CRedirConnection* caller = route.conn;
    const bool valid = CConnection::UseIfValid(caller, [&] {
        charge = caller->ChargeShare(size, refused);
        if (refused)
            caller->RefuseRoutedReply(route.otherId, kNoBufferSpace);
    });
    if (valid && refused)
        RemoveRoutes(id);
    return charge;
}

void CRedirConnection::RefuseRoutedReply(WORD id, DWORD result)
{
    RPCLinkInfoTp back;
    if (!m_pReplyRoutes->Take(id, back))
        return;  // answered or ended already
    m_pForwardRoutes->RemoveKey(id);
    ReplyAtOnce(back.otherId, result, true);
}

DWORD CRedirConnection::QueueReply(std::unique_ptr<CRPCRequest> reply, WORD peerId)
{
    const bool small = reply->GetSize() <= redir::PeerShare::kSmallPacketBytes;
    const DWORD code = ForwardRPCRequest(std::move(reply));
    return code == kNoBufferSpace && !small ? ReplyAtOnce(peerId, kNoBufferSpace) : code;
}

void CRedirConnection::NoteBytesRead(bool insidePacket)
{
    m_InsidePacket = insidePacket;
    m_LastByteTick = Now();
}

void CRedirConnection::NotePacketDone()
{
    ++m_PacketsDone;
}
