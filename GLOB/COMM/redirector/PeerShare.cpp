#include "COMM/redirector/PeerShare.h"

#include <new>

namespace redir {

namespace {

std::atomic<uint64_t> s_Total{0};

}  // namespace

ShareCharge::ShareCharge(std::shared_ptr<PeerShare> share, uint64_t bytes, bool small)
    : m_share(std::move(share)), m_bytes(bytes), m_small(small)
{
}

ShareCharge::~ShareCharge()
{
    if (m_small) {
        --m_share->m_SmallPackets;
        return;
    }
    m_share->m_Bytes -= m_bytes;
    s_Total -= m_bytes;
}

std::unique_ptr<ShareCharge> PeerShare::TryCharge(uint64_t size, uint64_t share)
{
    const bool small = share == kBytes && size <= kSmallPacketBytes;
    if (small) {
        size_t held = m_SmallPackets;
        do {
            if (held >= kSmallPackets)
                return nullptr;
        } while (!m_SmallPackets.compare_exchange_weak(held, held + 1));
    } else {
        // The total is looked at, not reserved: peers that charge at once
        // may pass it by a packet each.
        uint64_t held = m_Bytes;
        do {
            if ((held != 0 && held + size > share) || s_Total + size > kTotalBytes)
                return nullptr;
        } while (!m_Bytes.compare_exchange_weak(held, held + size));
        s_Total += size;
    }
    std::unique_ptr<ShareCharge> charge(new (std::nothrow) ShareCharge(shared_from_this(), size, small));
    // Without memory for the record the charge goes back at once (the
    // record would have given it back).
    if (!charge)
        ShareCharge(shared_from_this(), size, small);
    return charge;
}

uint64_t PeerShare::Total()
{
    return s_Total;
}

}  // namespace redir
