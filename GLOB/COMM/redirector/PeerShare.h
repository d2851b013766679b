#pragma once

#include "PLATFORM/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace redir {

class PeerShare;

// Bytes a packet holds of a peer's share while it waits to be sent to the
// peer (or, being assembled, to the connection it goes to); given back when
// the packet goes.
class ZEB_EXPORT ShareCharge {
public:
    enum class Kind { kBytes, kSmall, kOwed };
    ShareCharge(std::shared_ptr<PeerShare> share, uint64_t bytes, Kind kind);
    ~ShareCharge();
    ShareCharge(const ShareCharge&) = delete;
    ShareCharge& operator=(const ShareCharge&) = delete;

private:
    const std::shared_ptr<PeerShare> m_share;
    const uint64_t m_bytes;
    const Kind m_kind;
};

// What a server may hold to send to a peer it cannot trust: requests on
// their way to it when it is an application, replies on their way to it
// when it calls one. Only what is held counts, never what may come. Within
// the reply share small packets (answers without data, refusals) count by
// number, so that a large reply under way leaves room for them (the answers
// that end held requests count apart, and are never refused); all else
// counts by its bytes, within the peer's share and within the total of all
// peers; a peer that holds none may always take one more, so that a packet
// beyond the share still goes. What does not fit is refused at once, never
// waited for.
class ZEB_EXPORT PeerShare : public std::enable_shared_from_this<PeerShare> {
public:
    // The share for replies to a caller, and the larger one for requests
    // to an application: callers that each send it one large request side
    // by side are all served up to there.
    static constexpr uint64_t kBytes = 4 << 20;
    static constexpr uint64_t kRequestBytes = 64 << 20;
    static constexpr uint64_t kTotalBytes = 256 << 20;
    static constexpr size_t kSmallPackets = 256;
    static constexpr uint64_t kSmallPacketBytes = 64;

    // A charge for a packet of size bytes, or null when it is over the
    // share (kBytes or kRequestBytes).
    std::unique_ptr<ShareCharge> TryCharge(uint64_t size, uint64_t share);
    // A charge for the answer that ends a request held for the peer: never
    // refused (the caller would wait for it to its time-out); the bound of
    // the peer's held requests, which counts these, bounds them.
    std::unique_ptr<ShareCharge> ChargeOwed();

    uint64_t HeldBytes() const { return m_Bytes; }
    size_t HeldSmallPackets() const { return m_SmallPackets; }
    size_t HeldOwed() const { return m_Owed; }
    // The bytes held for every peer of the process.
    static uint64_t Total();

private:
    friend class ShareCharge;

    // The record of a charge already counted.
    std::unique_ptr<ShareCharge> Record(uint64_t size, ShareCharge::Kind kind);

    std::atomic<uint64_t> m_Bytes{0};
    std::atomic<size_t> m_SmallPackets{0};
    std::atomic<size_t> m_Owed{0};
};

}  // namespace redir
