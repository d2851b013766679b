#include "COMMSRV/server/LoadEbb.h"

#include "PLATFORM/memory/FreeMemory.h"

#include <algorithm>

namespace commsrv {

namespace {

// Fewer calls than this hold too little to be worth a give-back.
constexpr size_t kPeakCalls = 16;
constexpr std::chrono::milliseconds kGap{500};

}  // namespace

void CLoadEbb::Calls(size_t count)
{
    m_Peak = std::max(m_Peak, count);
    if (m_Peak >= kPeakCalls && count <= m_Peak / 2)
        m_Owed = true;
    if (!m_Owed || Clock::now() < m_NextGiveBack)
        return;
    plat::ReleaseFreeMemory();
    m_Peak = count;
    m_Owed = false;
    m_NextGiveBack = Clock::now() + kGap;
}

DWORD CLoadEbb::WaitMs(DWORD cap) const
{
    if (!m_Owed)
        return cap;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_NextGiveBack - Clock::now()).count();
    return left <= 0 ? 0 : DWORD(std::min<long long>(left, cap));
}

}  // namespace commsrv
