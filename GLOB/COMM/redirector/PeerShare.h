#pragma once

#include "PLATFORM/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class CRedirConnection;

namespace redir {

class PeerShare;

// The bytes a packet holds while the server keeps it, with the packet's own
// cost: charged to the peer it waits for, and counted for the peer that made
// the server hold it (the caller of a request, the caller a reply waits
// for). It grows as the packet's parts come and goes back with the packet.
class ZEB_EXPORT ShareCharge {
public:
    ShareCharge(std::shared_ptr<PeerShare> to, std::shared_ptr<PeerShare> by, bool callerPart, bool through,
                uint64_t limit, bool owed);
    ~ShareCharge();
    ShareCharge(const ShareCharge&) = delete;
    ShareCharge& operator=(const ShareCharge&) = delete;

    // Adds bytes when they fit the share (see PeerShare); false, with
    // nothing added, when the packet is to be refused.
    bool Grow(uint64_t bytes);
    // Adds bytes that are held whatever the share: an answer is never dropped.
    void Force(uint64_t bytes);
    // Grows the charge to total bytes (never shrinks it); false as Grow.
    bool GrowTo(uint64_t total) { return total <= m_bytes || Grow(total - m_bytes); }
    uint64_t Bytes() const { return m_bytes; }

private:
    const std::shared_ptr<PeerShare> m_to;
    const std::shared_ptr<PeerShare> m_by;
    const bool m_callerPart;  // counted in the caller's part of the application's share
    const bool m_through;     // began when the caller held nothing there: only the total bounds it
    const uint64_t m_limit;
    const bool m_owed;
    uint64_t m_bytes = 0;
};

// What a server holds for a peer it cannot trust, and what it holds because
// of it. Only bytes actually held count, never a size a packet announces,
// each packet with its own cost. A request's bytes fit while the
// application's share has room or the caller stays inside its own part of
// it; a request that began while its caller held nothing at the application
// always fits. A reply's bytes fit while the caller's hard share has room,
// or when the caller held nothing as the reply began. Past the total of all
// peers, the peer that holds most is refused or closed (Evicted), not the
// one that asks. Answers are held whatever the share: a peer over its hard
// share with them is closed instead (OverHard).
class ZEB_EXPORT PeerShare : public std::enable_shared_from_this<PeerShare> {
public:
    // A packet's own memory beside its bytes: its records, its queue entry, the allocator's.
    static constexpr uint64_t kPacketCost = 256;
    // Held for a peer beyond this, the peer is closed once it took nothing
    // for the stall time, and a caller that takes nothing is refused.
    static constexpr uint64_t kSoftBytes = 1 << 20;
    // Held for a peer beyond this (but a packet that came while it held
    // nothing), it is closed at once.
    static constexpr uint64_t kHardBytes = 16 << 20;
    // An application's share of requests, and each caller's part of it.
    static constexpr uint64_t kRequestBytes = 64 << 20;
    static constexpr uint64_t kCallerPart = 4 << 20;
    static constexpr uint64_t kTotalBytes = 256 << 20;
    // Past the total, a peer whose line moved nothing this long and that
    // caused this much gives way before one that sends or takes its bytes.
    static constexpr uint32_t kIdleMs = 5000;
    static constexpr uint64_t kIdleHolding = kSoftBytes;

    PeerShare();
    ~PeerShare();
    PeerShare(const PeerShare&) = delete;
    PeerShare& operator=(const PeerShare&) = delete;

    // The connection woken when the peer is evicted; null when it goes.
    void SetOwner(CRedirConnection* owner) { m_Owner = owner; }

    // A request of caller to this application begins: its charge, empty yet.
    std::unique_ptr<ShareCharge> BeginRequest(const std::shared_ptr<PeerShare>& caller);
    // A reply to this caller begins: its charge, empty yet.
    std::unique_ptr<ShareCharge> BeginReply();
    // An answer to this peer; owed: it ends a request held for the peer.
    std::unique_ptr<ShareCharge> ChargeAnswer(uint64_t bytes, bool owed);

    // Held for the peer, and because of it.
    uint64_t HeldBytes() const { return m_For; }
    uint64_t CausedBytes() const { return m_By; }
    size_t HeldOwed() const { return m_Owed; }
    bool OverHard() const { return m_Counted > kHardBytes; }
    // Bytes went to or came from the peer's line.
    void NoteMoved();
    // Whether the total made this peer the one to give way (once).
    bool TakeEvicted() { return m_Evicted.exchange(false); }
    // The bytes held for every peer of the process.
    static uint64_t Total();

private:
    friend class ShareCharge;

    uint64_t PartOf(const PeerShare* caller);
    void AddPart(const PeerShare* caller, int64_t bytes);
    // Flags the peer and wakes its connection.
    void Evict();
    // The peer that causes most of what is held; an idle one first.
    static std::shared_ptr<PeerShare> Greediest();
    bool IdleHolding() const;

    std::atomic<uint64_t> m_For{0};
    std::atomic<uint64_t> m_By{0};
    // Held beyond what came while the peer held nothing: its own counter, as
    // a difference of two counters read apart can be anything.
    std::atomic<uint64_t> m_Counted{0};
    std::atomic<size_t> m_Owed{0};
    std::atomic<bool> m_Evicted{false};
    std::atomic<uint32_t> m_MovedTick;
    std::atomic<CRedirConnection*> m_Owner{nullptr};
    std::mutex m_PartsLock;
    std::unordered_map<const PeerShare*, uint64_t> m_Parts;  // callers' bytes held at this application
};

}  // namespace redir
