// A server's limits on a peer it cannot trust: what may be held for the peer
// before it is no longer read, and what it sent so far.
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/FwdDevJob.h"
#include "COMM/redirector/RPCLinkInfoMap.h"
#include "COMM/redirector/RPCRefArray.h"
#include "COMM/redirector/RPCRequest.h"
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
    // A peer that is not read is not silent.
    activity.quietMs = m_PeerHeld ? 0 : Elapsed(m_LastByteTick);
    return activity;
}

CRedirConnection::HeldForPeer CRedirConnection::CountHeld()
{
    HeldForPeer held;
    // Requests routed on to another connection or a device wait there for
    // their answers; their bytes are held elsewhere, so only they count.
    held.inFlight = m_pForwardRoutes->GetCount();
    {
        std::lock_guard<std::mutex> guard(m_FwdJobsLock);
        held.inFlight += m_FwdJobs.size();
    }
    held.packets = held.inFlight;
    for (const CRPCRefArray* list : {m_pReceived.get(), m_pSendQueue.get()}) {
        list->ForEach([&](CRPCRequest& r) {
            ++held.packets;
            held.bytes += r.GetSize();
        });
    }
    return held;
}

bool CRedirConnection::HoldBackPeer(bool heldByTransfer, uint64_t sending)
{
    // Raised before the count: a request the server takes after it wakes
    // the transfer, one it took before is not counted.
    const bool wasHeld = m_PeerHeld.exchange(true);
    const HeldForPeer count = CountHeld();
    m_ReplyBudget.Update(count.bytes + sending, count.inFlight);
    const bool held = heldByTransfer || count.packets > kHeldPacketLimit || count.bytes > kHeldByteLimit;
    // Its silence counts again from the moment it is read again.
    if (wasHeld && !held)
        m_LastByteTick = Now();
    m_PeerHeld = held;
    return held;
}

bool CRedirConnection::ForLocalApp(const CRPCPacket& request) const
{
    const int shareId = m_ShareId;
    const DWORD key = request.GetTargetKey();
    return shareId < 0 && request.GetTargetID() == shareId && (key == 0 || key == m_ShareKey);
}

redir::ReplyBudget::Verdict CRedirConnection::AskReplyBudget(uint64_t sending)
{
    const HeldForPeer count = CountHeld();
    m_ReplyBudget.Update(count.bytes + sending, count.inFlight);
    return m_ReplyBudget.Ask();
}

void CRedirConnection::EmptyReplyBudget()
{
    m_ReplyBudget.Update(0, 0);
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
