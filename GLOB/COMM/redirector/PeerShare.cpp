/*
 * Keeps count of the bytes held for each peer and because of it, and decides whether more may be
 * added. A ShareCharge stands for one packet: Grow tests the limits and then calls Force, which
 * does the counting, and the destructor takes the same amounts back. The counters are atomics; the
 * set of shares and each share's parts have their own locks.
 */
#include "COMM/redirector/PeerShare.h"

#include "COMM/core/Timing.h"
#include "COMM/redirector/RedirConnection.h"

#include <set>

namespace redir {

namespace {

std::atomic<uint64_t> s_Total{0};

// Every share, for the total's choice of the peer that gives way.
std::mutex s_SharesLock;
std::set<PeerShare*>& Shares()
{
    static std::set<PeerShare*> shares;
    return shares;
}

}  // namespace

ShareCharge::ShareCharge(std::shared_ptr<PeerShare> to, std::shared_ptr<PeerShare> by, bool callerPart,
                         bool through, uint64_t limit, bool owed)
    : m_to(std::move(to)), m_by(std::move(by)), m_callerPart(callerPart), m_through(through), m_limit(limit),
      m_owed(owed)
{
    if (m_owed)
        ++m_to->m_Owed;
}

// Must mirror Force counter by counter, or the shares would drift.
ShareCharge::~ShareCharge()
{
    if (m_owed)
        --m_to->m_Owed;
    m_to->m_For -= m_bytes;
    m_by->m_By -= m_bytes;
    if (!m_through)
        m_to->m_Counted -= m_bytes;
    if (m_callerPart)
        m_to->AddPart(m_by.get(), -int64_t(m_bytes));
    s_Total -= m_bytes;
}

bool ShareCharge::Grow(uint64_t bytes)
{
    // With 64 MiB already held for an application, a caller whose part is 1 MiB may still add 2
    // MiB, as 3 stays within its 4.
    if (!m_through && m_to->m_For + bytes > m_limit &&
        !(m_callerPart && m_to->PartOf(m_by.get()) + bytes <= PeerShare::kCallerPart))
        return false;
    // The total is looked at, not reserved: peers that grow at once may pass
    // it by a part each.
    if (s_Total + bytes > PeerShare::kTotalBytes) {
        // If the asking peer is itself the choice, it is refused. Otherwise the chosen peer is
        // flagged and the bytes are added at once, before anything is freed.
        const std::shared_ptr<PeerShare> greediest = PeerShare::Greediest();
        if (!greediest || greediest == m_by)
            return false;
        greediest->Evict();
    }
    Force(bytes);
    return true;
}

void ShareCharge::Force(uint64_t bytes)
{
    m_bytes += bytes;
    m_to->m_For += bytes;
    m_by->m_By += bytes;
    if (!m_through)
        m_to->m_Counted += bytes;
    if (m_callerPart)
        m_to->AddPart(m_by.get(), int64_t(bytes));
    s_Total += bytes;
}

PeerShare::PeerShare() : m_MovedTick(comm::Now())
{
    std::lock_guard<std::mutex> guard(s_SharesLock);
    Shares().insert(this);
}

PeerShare::~PeerShare()
{
    // Leaving the set under the lock keeps Greediest from reading a destroyed share.
    std::lock_guard<std::mutex> guard(s_SharesLock);
    Shares().erase(this);
}

std::unique_ptr<ShareCharge> PeerShare::BeginRequest(const std::shared_ptr<PeerShare>& caller)
{
    const bool through = PartOf(caller.get()) == 0;
    return std::make_unique<ShareCharge>(shared_from_this(), caller, true, through, kRequestBytes, false);
}

std::unique_ptr<ShareCharge> PeerShare::BeginReply()
{
    // The caller is both sides of the charge, so the bytes count in m_For and m_By alike.
    const std::shared_ptr<PeerShare> self = shared_from_this();
    return std::make_unique<ShareCharge>(self, self, false, m_For == 0, kHardBytes, false);
}

std::unique_ptr<ShareCharge> PeerShare::ChargeAnswer(uint64_t bytes, bool owed)
{
    const std::shared_ptr<PeerShare> self = shared_from_this();
    auto charge = std::make_unique<ShareCharge>(self, self, false, false, kHardBytes, owed);
    charge->Force(bytes);
    return charge;
}

uint64_t PeerShare::PartOf(const PeerShare* caller)
{
    std::lock_guard<std::mutex> guard(m_PartsLock);
    const auto it = m_Parts.find(caller);
    return it == m_Parts.end() ? 0 : it->second;
}

void PeerShare::AddPart(const PeerShare* caller, int64_t bytes)
{
    std::lock_guard<std::mutex> guard(m_PartsLock);
    uint64_t& part = m_Parts[caller];
    // A negative amount wraps in the unsigned sum and so subtracts: 1000 with -300 gives 700.
    // Entries at zero are erased, so no key outlives the charges that keep its peer alive.
    part += uint64_t(bytes);
    if (part == 0)
        m_Parts.erase(caller);
}

void PeerShare::Evict()
{
    // The flag is set before the wake, so the woken connection finds it.
    m_Evicted = true;
    CRedirConnection* owner = m_Owner;
    if (owner)
        CConnection::UseIfValid(owner, [owner] { owner->WakeTransfer(); });
}

void PeerShare::NoteMoved()
{
    m_MovedTick = comm::Now();
}

bool PeerShare::IdleHolding() const
{
    return m_By >= kIdleHolding && comm::Elapsed(m_MovedTick) >= kIdleMs;
}

std::shared_ptr<PeerShare> PeerShare::Greediest()
{
    std::lock_guard<std::mutex> guard(s_SharesLock);
    PeerShare* most = nullptr;
    PeerShare* idle = nullptr;
    // The choice goes by bytes caused: an idle peer with 2 MiB is taken before a moving one with
    // 90.
    for (PeerShare* share : Shares()) {
        if (!most || share->m_By > most->m_By)
            most = share;
        if (share->IdleHolding() && (!idle || share->m_By > idle->m_By))
            idle = share;
    }
    // A caller that only holds gives way before one whose bytes move.
    if (idle)
        most = idle;
    // A share whose last owner is letting it go is not chosen.
    return most ? most->weak_from_this().lock() : nullptr;
}

uint64_t PeerShare::Total()
{
    return s_Total;
}

}  // namespace redir
