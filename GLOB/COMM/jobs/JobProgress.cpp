// Progress of a job: posted to the caller's sink, or sent as a notification
// through a redirector connection at most every 500 ms.
#include "COMM/connections/Connection.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/jobs/Job.h"
#include "COMM/seams/RedirLink.h"

#include <algorithm>

namespace {

constexpr DWORD kPerMilleMask = 0x3FF;
constexpr DWORD kSegmentCount = 0x8000;  // the word counts received segments
constexpr DWORD kFull = 1000;
constexpr DWORD kNotifyIntervalMs = 500;

DWORD SentValue(WORD progress)
{
    // Keeps bits 10 to 14, drops bit 15 and caps the per mille: 0x7FF holds 1023 in its low ten
    // bits and gives 0x7E8, 1000 with bit 10 kept.
    return std::min<DWORD>(progress & kPerMilleMask, kFull) | (progress & 0x7C00);
}

DWORD ReceivedValue(WORD progress)
{
    DWORD value = progress;
    // With bit 15 set the low bits belong to a segment count, and capping them would corrupt it.
    if (!(value & kSegmentCount) && (value & kPerMilleMask) > kFull)
        value = (value & ~kPerMilleMask) | kFull;
    return value;
}

}  // namespace

void CJob::NotifyProgress()
{
    if (!m_pRes)
        return;
    const DWORD sent = SentValue(m_SendProgress);
    const DWORD received = ReceivedValue(m_RcvProgress);
    if (m_pProgress && m_pProgress->sink && m_pProgress->message) {
        // SentValue leaves at most 15 bits, so the job's sequence fits above it.
        const DWORD lParam = sent | DWORD(m_pRes->JobHndl().sequence) << 16;
        m_pProgress->sink->Post(m_pProgress->message, received & 0xFFFF, intptr_t(lParam));
        return;
    }
    if (!m_pNotify || m_NotifyId == 0)
        return;
    const DWORD now = comm::Now();
    const bool complete = !(received & kSegmentCount) && (received & kPerMilleMask) == kFull;
    // Zero means nothing was sent yet. The unsigned difference stays right when the clock wraps,
    // and completion skips the interval so that the final state is not held back.
    if (m_LastNotification != 0 && now - m_LastNotification < kNotifyIntervalMs && !complete)
        return;
    CConnection* notify = m_pNotify;
    const bool sentOut = CConnection::UseIfValid(notify, [&] {
        if (CRedirLink* link = dynamic_cast<CRedirLink*>(notify))
            link->SendNotification(CRedirLink::kProgress, received << 16 | m_NotifyId, sent);
    });
    if (sentOut)
        m_LastNotification = now;
}
