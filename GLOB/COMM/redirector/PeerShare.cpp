#include "COMM/redirector/PeerShare.h"

#include <new>

namespace redir {

namespace {

std::atomic<uint64_t> s_Total{0};

}  // namespace

ShareCharge::ShareCharge(std::shared_ptr<PeerShare> share, uint64_t bytes, Kind kind)
    : m_share(std::move(share)), m_bytes(bytes), m_kind(kind)
{
}

ShareCharge::~ShareCharge()
{
    switch (m_kind) {
    case Kind::kSmall: --m_share->m_SmallPackets; break;
    case Kind::kOwed: --m_share->m_Owed; break;
    case Kind::kBytes:
        m_share->m_Bytes -= m_bytes;
        s_Total -= m_bytes;
        break;
    }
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
    return Record(size, small ? ShareCharge::Kind::kSmall : ShareCharge::Kind::kBytes);
}

std::unique_ptr<ShareCharge> PeerShare::ChargeOwed()
{
    ++m_Owed;
    return Record(0, ShareCharge::Kind::kOwed);
}

std::unique_ptr<ShareCharge> PeerShare::Record(uint64_t size, ShareCharge::Kind kind)
{
    std::unique_ptr<ShareCharge> charge(new (std::nothrow) ShareCharge(shared_from_this(), size, kind));
    // Without memory for the record the charge goes back at once (the
    // record would have given it back).
    if (!charge)
        ShareCharge(shared_from_this(), size, kind);
    return charge;
}

uint64_t PeerShare::Total()
{
    return s_Total;
}

}  // namespace redir
