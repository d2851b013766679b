#include "COMMSRV/server/LoadEbb.h"

#include "PLATFORM/sync/MsUntil.h"

#include <algorithm>

namespace commsrv {

namespace {

// Fewer calls than this hold too little to be worth a give-back.
constexpr size_t kPeakCalls = 16;
// No call went for this long: the ebb is over.
constexpr std::chrono::milliseconds kSettled{200};
constexpr std::chrono::milliseconds kGap{1000};

}  // namespace

bool CLoadEbb::Calls(size_t count)
{
    const Clock::time_point now = Clock::now();
    if (count < m_Last)
        m_LastFall = now;
    m_Last = count;
    m_Peak = std::max(m_Peak, count);
    if (m_Peak >= kPeakCalls && count <= m_Peak / 2)
        m_Owed = true;
    if (!m_Owed || now < Due())
        return false;
    m_Peak = count;
    m_Owed = false;
    m_LastGiveBack = now;
    return true;
}

DWORD CLoadEbb::WaitMs(DWORD cap) const
{
    if (!m_Owed)
        return cap;
    return plat::MsUntil(Due(), cap);
}

CLoadEbb::Clock::time_point CLoadEbb::Due() const
{
    return std::max(m_LastFall + kSettled, m_LastGiveBack + kGap);
}

}  // namespace commsrv
