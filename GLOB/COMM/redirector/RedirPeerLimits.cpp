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
    m_pShare->SetOwner(this);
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

std::unique_ptr<redir::ShareCharge> CRedirConnection::ChargeQueued(const CRPCPacket& packet, bool& refused)
{
    refused = false;
    if (!m_PeerLimited)
        return nullptr;
    const uint64_t cost = packet.GetSize() + redir::PeerShare::kPacketCost;
    std::unique_ptr<redir::ShareCharge> charge = m_pShare->BeginReply();
    // A reply with data that does not fit goes as a refusal; all else is
    // held, and a peer over its hard share with it is closed.
    if (!charge->Grow(cost)) {
        refused = packet.GetType() == kRPCReply && packet.GetDataSize() != 0;
        if (refused)
            return nullptr;
        charge->Force(cost);
    }
    CloseIfOverHard();
    return charge;
}

void CRedirConnection::CloseIfOverHard()
{
    // The transfer closes the line at its next look.
    if (m_pShare->OverHard() && !m_OverHard.exchange(true))
        WakeTransfer();
}

void CRedirConnection::WakeTransfer()
{
    if (m_pPort)
        m_pPort->TriggerPortEv(0);
}

std::unique_ptr<redir::ShareCharge> CRedirConnection::AdmitRequest(const CRPCPacket& first, bool notTaking,
                                                                   bool& refused)
{
    // A caller that reads nothing would keep the programs it calls busy, at
    // the pace it writes, with answers that pile up for it.
    const bool repliesPile = m_pShare->HeldBytes() > redir::PeerShare::kSoftBytes;
    // The server's own commands (keep-alive, share, cancel) wait only in the
    // queue the server works through: a caller at its bound of requests held
    // elsewhere still gets them, and that queue has a bound of its own.
    const size_t held = first.GetTargetID() == kServerTarget ? m_pReceived->GetSize() : RequestsHeld();
    refused = (notTaking && repliesPile) || held >= kHeldPacketLimit;
    if (refused || ForLocalApp(first))
        return nullptr;
    // A target not found here is answered once the request is whole.
    std::unique_ptr<redir::ShareCharge> charge;
    CConnection* target = RedirConnsGlb().Find(first.GetTargetID(), first.GetTargetKey());
    auto* redir = dynamic_cast<CRedirConnection*>(target);
    if (redir) {
        CConnection::UseIfValid(redir, [&] {
            if (redir->m_PeerLimited)
                charge = redir->m_pShare->BeginRequest(m_pShare);
        });
    }
    return charge;
}

std::unique_ptr<redir::ShareCharge> CRedirConnection::AdmitReply(WORD id)
{
    RPCLinkInfoTp route;
    if (!m_pReplyRoutes->Lookup(id, route) || !route.conn)
        return nullptr;
    std::unique_ptr<redir::ShareCharge> charge;
    CRedirConnection* caller = route.conn;
    CConnection::UseIfValid(caller, [&] {
        if (caller->m_PeerLimited)
            charge = caller->m_pShare->BeginReply();
    });
    return charge;
}

void CRedirConnection::RefuseIncoming(const CRPCPacket& first)
{
    const WORD id = first.GetRequestID();
    if (first.GetType() == kRPCRequest) {
        ReplyAtOnce(id, kNoBufferSpace);
        return;
    }
    RPCLinkInfoTp route;
    if (!m_pReplyRoutes->Lookup(id, route))
        return;
    CRedirConnection* caller = route.conn;
    if (caller)
        CConnection::UseIfValid(caller, [&] { caller->RefuseRoutedReply(route.otherId, kNoBufferSpace); });
    RemoveRoutes(id);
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
    const DWORD code = ForwardRPCRequest(std::move(reply));
    return code == kNoBufferSpace ? ReplyAtOnce(peerId, kNoBufferSpace) : code;
}

void CRedirConnection::NoteBytesRead(bool insidePacket)
{
    m_InsidePacket = insidePacket;
    m_LastByteTick = Now();
    m_pShare->NoteMoved();
}

void CRedirConnection::NotePacketDone()
{
    ++m_PacketsDone;
}
