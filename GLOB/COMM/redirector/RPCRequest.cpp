/*
 * Builds the packets that connections send, and draws 16-bit request ids from a registry shared by
 * the whole process. The plain constructor draws and registers an id, a Create method then builds
 * the packet behind its head, and the destructor gives the id back. Routes take ids from the same
 * space through NextID, HoldID and ReleaseID. One recursive lock covers the registry; the packet,
 * record and progress fields have no lock of their own.
 */
#include "COMM/redirector/RPCRequest.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

using namespace comm;

namespace {

constexpr size_t kIds = 0x10000;
constexpr size_t kWordBits = 64;

// A flat table by id with a bit per id in use (by a live request or a route
// that holds it): drawing an id looks at a word of 64 ids at a time, so a
// nearly full table costs no search under the lock every thread takes.
struct Registry {
    Registry() { used[0] = 1; }  // id 0 means none
    std::recursive_mutex lock;
    std::array<CRPCRequest*, kIds> requests{};
    std::array<uint16_t, kIds> holds{};
    std::array<uint64_t, kIds / kWordBits> used{};
    size_t live = 0;
    WORD counter = 0;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // outlives requests destroyed at exit
    return *registry;
}

// Under the registry lock: the first id after the last one drawn that no live
// request or route holds (neither is ever displaced); 0 when all are held.
WORD DrawID(Registry& r)
{
    // Without this check the loop below would never end on a full table, as it stops only at a
    // free bit.
    if (r.live >= kIds - 1)
        return 0;
    const size_t start = WORD(r.counter + 1);
    size_t word = start / kWordBits;
    // Bits below the start are masked out in the first word only. With counter 5 the search starts
    // at bit 6 of word 0; if ids 6 to 63 are in use, it goes on to word 1 and can return 64. After
    // a full round the first word is read again unmasked.
    uint64_t free = ~r.used[word] & (~uint64_t(0) << (start % kWordBits));
    while (free == 0) {
        word = (word + 1) % r.used.size();
        free = ~r.used[word];
    }
    r.counter = WORD(word * kWordBits + size_t(std::countr_zero(free)));
    return r.counter;
}

// The id's bit after its request or its holds changed.
void MarkUse(Registry& r, WORD id)
{
    const uint64_t bit = uint64_t(1) << (id % kWordBits);
    uint64_t& word = r.used[id / kWordBits];
    const bool wasUsed = word & bit;
    const bool used = r.requests[id] != nullptr || r.holds[id] != 0;
    // Bit and count change together, and only on a real change: a second hold, or a request that
    // goes while a route still holds its id, leaves live as it is.
    if (used == wasUsed)
        return;
    word ^= bit;
    used ? ++r.live : --r.live;
}

constexpr DWORD kProgressMax = 1000;

}  // namespace

CRPCRequest::CRPCRequest()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    m_Id = DrawID(r);
    if (m_Id != 0) {
        r.requests[m_Id] = this;
        MarkUse(r, m_Id);
    }
}

CRPCRequest::CRPCRequest(Answer) : m_Answer(true) {}

// Leaves the caller's record alone: code that drops a request without EndRequest must end the
// record itself, as StartJobIntern does when building fails.
CRPCRequest::~CRPCRequest()
{
    if (m_Id == 0)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.requests[m_Id] = nullptr;
    MarkUse(r, m_Id);
}

// Only draws the id and marks nothing; it counts as in use once HoldID is called for it.
WORD CRPCRequest::NextID()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return DrawID(r);
}

void CRPCRequest::HoldID(WORD id)
{
    if (id == 0)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    ++r.holds[id];
    MarkUse(r, id);
}

void CRPCRequest::ReleaseID(WORD id)
{
    if (id == 0)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (r.holds[id] != 0)
        --r.holds[id];
    MarkUse(r, id);
}

size_t CRPCRequest::HeldIDs()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.live;
}

std::recursive_mutex& CRPCRequest::RegistryLock()
{
    return TheRegistry().lock;
}

CRPCRequest* CRPCRequest::Lookup(WORD id)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.requests[id];
}

void CRPCRequest::EndRequest(CRPCRequest* request, DWORD result)
{
    if (request == nullptr)
        return;
    // Read before the delete and used after it, so the request is gone from the registry before
    // the record learns its result.
    CommResTp* res = request->m_pRes;
    delete request;
    if (res)
        res->SetEndResult(result);
}

DWORD CRPCRequest::Create(BYTE type, const void* data, DWORD length)
{
    std::unique_ptr<CRPCPacket> p(new (std::nothrow) CRPCPacket);
    // The sum is taken in 64 bits because a length near 0xFFFFFFFF would wrap in 32 and pass the
    // limit.
    if ((m_Id == 0 && !m_Answer) || !p || uint64_t(length) + RPCPacketTp::kSize > CRPCPacket::kMaxPacketSize ||
        !p->AddTail(RPCPacketTp::kSize, nullptr) || !p->AddTail(length, data))
        return kOutOfMemory;
    p->WriteHeader({type, false, 0, length});
    m_pPacket = std::move(p);
    return kOk;
}

DWORD CRPCRequest::CreateRequest(BYTE type, const void* data, DWORD length, CommResTp* res, DWORD timeout,
                                 const WndMsgTp* progress, int targetId, DWORD targetKey, int jobParameter)
{
    constexpr DWORD kExtension = CRPCPacket::kRequestHeadSize - RPCPacketTp::kSize;
    const bool request = type == kRPCRequest;
    if (request && m_Id == 0)
        return kOutOfMemory;
    if (request && uint64_t(length) + CRPCPacket::kRequestHeadSize > CRPCPacket::kMaxPacketSize)
        return kOutOfMemory;
    // For 100 bytes of data the packet head says 118 (18 of extension plus the data), the packet
    // has 124 bytes, and the field at offset 20 holds 100. Create only reserves the room here; the
    // data is copied below, behind the extension.
    DWORD result = Create(type, nullptr, request ? length + kExtension : length);
    if (result != kOk)
        return result;
    BYTE* body = m_pPacket->GetPtr() + RPCPacketTp::kSize;
    if (request) {
        m_pPacket->Write32(6, DWORD(targetId));
        m_pPacket->Write32(10, targetKey);
        m_pPacket->Write32(14, DWORD(jobParameter));
        m_pPacket->Write16(18, m_Id);
        m_pPacket->Write32(20, length);
        body += kExtension;
    }
    if (length != 0 && data != nullptr)
        std::copy_n(static_cast<const BYTE*>(data), length, body);
    m_ReplyMarshalled = request && targetId >= 0;
    m_pRes = res;
    m_Timeout = timeout;
    if (progress) {
        m_pProgress.reset(new (std::nothrow) WndMsgTp(*progress));
        if (!m_pProgress)
            return kOutOfMemory;
    }
    return kOk;
}

DWORD CRPCRequest::CreateReply(BYTE type, const RPCReplyHeadTp& head, std::unique_ptr<CGlbMem>& data)
{
    // Moved out first so that the caller's pointer is empty on every return, failures included.
    std::unique_ptr<CGlbMem> taken = std::move(data);
    if (type != kRPCReply)
        return kInvalidArgument;
    std::unique_ptr<CRPCPacket> p(new (std::nothrow) CRPCPacket);
    if ((m_Id == 0 && !m_Answer) || !p)
        return kOutOfMemory;
    // The buffer becomes the packet and the head goes in front of it: 100 bytes give a head length
    // of 110 and a packet of 116. Without a buffer the reply is its 16-byte head alone.
    if (taken)
        p->Move(*taken);
    const DWORD dataLength = p->GetSize();
    if (uint64_t(dataLength) + CRPCPacket::kReplyHeadSize > CRPCPacket::kMaxPacketSize ||
        !p->InsertHead(CRPCPacket::kReplyHeadSize, nullptr))
        return kOutOfMemory;
    p->WriteHeader({kRPCReply, false, 0, CRPCPacket::kReplyHeadSize - RPCPacketTp::kSize + dataLength});
    p->Write32(6, head.result);
    p->Write16(10, head.requestId);
    p->Write32(12, head.dataLength);
    m_pPacket = std::move(p);
    return kOk;
}

void CRPCRequest::Attach(std::unique_ptr<CRPCPacket>& packet, WORD id)
{
    m_pPacket = std::move(packet);
    if (m_pPacket)
        m_pPacket->SetRequestID(id != 0 || m_Answer ? id : m_Id);
}

DWORD CRPCRequest::GetPart(DWORD index, DWORD size, std::unique_ptr<CRPCPacket>& part, bool& last) const
{
    if (!m_pPacket) {
        part.reset();
        last = false;
        return kWrongState;
    }
    return m_pPacket->GetPart(index, size, part, last);
}

uint64_t CRPCRequest::GetSize() const
{
    return m_pPacket ? m_pPacket->GetSize() : 0;
}

std::unique_ptr<CRPCPacket> CRPCRequest::DetachData()
{
    std::unique_ptr<CRPCPacket> p = std::move(m_pPacket);
    // A packet shorter than the request head ends up empty, as no more than its own size is cut.
    if (p)
        p->DeleteHead(std::min<DWORD>(p->GetSize(), CRPCPacket::kRequestHeadSize));
    return p;
}

void CRPCRequest::PostProgress(DWORD requestPerMille, DWORD replyPerMille) const
{
    if (!m_pRes || !m_pProgress || !m_pProgress->sink || m_pProgress->message == 0)
        return;
    // Capped at 1000, the value fits the low 16 bits and leaves the high ones to the sequence: 500
    // with sequence 3 gives 0x000301F4.
    const DWORD sent = std::min(requestPerMille, kProgressMax);
    const DWORD received = std::min(replyPerMille, kProgressMax);
    const DWORD lParam = sent | DWORD(m_pRes->JobHndl().sequence) << 16;
    m_pProgress->sink->Post(m_pProgress->message, received, intptr_t(lParam));
}
