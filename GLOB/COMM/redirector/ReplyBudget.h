#pragma once

#include "PLATFORM/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace redir {

// What a server may hold for a peer it cannot trust, and for all of them
// together. A peer's share is what waits to be sent to it plus, for each of
// its requests on their way to another program or a device, the largest
// reply it got so far, at least kUnknownReply: a reply's size shows only
// once it comes, and the line it comes on cannot stay unread for one peer
// without holding up every other peer of that program. An unknown reply
// counts as the whole of a peer's bound, so that a peer has one request at
// a time with a program and delays its other peers by no more than one
// reply. A peer with nothing held may always ask one more, so a reply
// beyond the bounds still comes. The share is the transfer job's; replies
// are noted from other threads.
class ZEB_EXPORT ReplyBudget {
public:
    static constexpr uint64_t kPeerBytes = 4 << 20;
    static constexpr uint64_t kTotalBytes = 256 << 20;
    static constexpr uint64_t kUnknownReply = kPeerBytes;

    enum class Verdict { Forward, AfterOwnReplies, AfterOthers };

    ReplyBudget() = default;
    // Its share leaves the total.
    ~ReplyBudget();
    ReplyBudget(const ReplyBudget&) = delete;
    ReplyBudget& operator=(const ReplyBudget&) = delete;

    // The peer now has waiting bytes to take and inFlight requests elsewhere.
    void Update(uint64_t waiting, size_t inFlight);
    void NoteReply(uint64_t size);
    // Whether one more request of the peer may go on now, or what it waits for.
    Verdict Ask() const;

    uint64_t Share() const { return m_Share; }
    // The shares of every peer of the process.
    static uint64_t Total();

private:
    uint64_t ReplyEstimate() const;

    std::atomic<uint64_t> m_Largest{0};
    uint64_t m_Share = 0;
};

}  // namespace redir
