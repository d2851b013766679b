/*
 * Keeps each peer's share in step with one process-wide total, and Ask weighs both against the
 * bounds using the estimate that NoteReply raises.
 */
#include "COMM/redirector/ReplyBudget.h"

#include <algorithm>

namespace redir {

namespace {

std::atomic<uint64_t> s_Total{0};

}  // namespace

ReplyBudget::~ReplyBudget()
{
    Update(0, 0);
}

void ReplyBudget::Update(uint64_t waiting, size_t inFlight)
{
    // With no reply noted yet, 100 waiting bytes and 2 requests make 100 + 2 * 4194304 = 8388708.
    const uint64_t share = waiting + inFlight * ReplyEstimate();
    s_Total += share - m_Share;  // wraps back for a smaller share
    m_Share = share;
}

void ReplyBudget::NoteReply(uint64_t size)
{
    uint64_t largest = m_Largest;
    // A failed exchange reloads largest, so a bigger size noted meanwhile by another thread ends
    // the loop.
    while (size > largest && !m_Largest.compare_exchange_weak(largest, size)) {
    }
}

ReplyBudget::Verdict ReplyBudget::Ask() const
{
    const uint64_t reply = ReplyEstimate();
    const uint64_t total = Total();
    const uint64_t others = total > m_Share ? total - m_Share : 0;
    if (m_Share != 0 && m_Share + reply > kPeerBytes)
        return Verdict::AfterOwnReplies;
    const bool room = m_Share == 0 ? others < kTotalBytes : others + m_Share + reply <= kTotalBytes;
    return room ? Verdict::Forward : Verdict::AfterOthers;
}

uint64_t ReplyBudget::Total()
{
    return s_Total;
}

uint64_t ReplyBudget::ReplyEstimate() const
{
    return std::max<uint64_t>(m_Largest, kUnknownReply);
}

}  // namespace redir
