// A peer that ends its input after its requests (a TCP half-close) still
// waits for their replies: the line stays open until they are out.
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirJob.h"
#include "COMM/redirector/RedirOverlapped.h"
#include "COMM/redirector/RedirTiming.h"

#include <algorithm>

using namespace comm;

namespace {

// The first look for the peer taking the last bytes of its replies.
constexpr DWORD kTakenLookMs = 10;

}  // namespace

bool CRedirJob::InputEndedServed()
{
    if (!m_pPort->InputEnded())
        return false;
    if (m_InputEndTick == 0)
        m_InputEndTick = std::max<DWORD>(Now(), 1);
    // Owed: requests not answered yet, replies queued or on their way, and
    // bytes the peer has not taken (a close may reset the line and drop them).
    DWORD unsent = 0;
    const bool replyOwed = m_pRedir->PeerAwaitsReply() || m_pCurReq || m_Outstanding != 0;
    const bool owed = replyOwed || (m_pPort->UnsentOnLine(unsent) && unsent != 0);
    const DWORD quiet = std::min(Elapsed(m_InputEndTick), Elapsed(m_pPort->LastWriteTick()));
    const DWORD allowed = redir::RedirWaits().replyStallMs;
    if (!owed || quiet >= allowed) {
        if (owed)
            m_pPort->ResetLineOnClose();
        BreakLine(kLineBroken);
        return true;
    }
    // Woken by a reply to send, a write that completed, or the bound. Nothing
    // wakes it when the peer takes the last bytes: that is looked for soon
    // after the write, then less and less often.
    CRedirOverlapped* slot = m_Outstanding > 0 ? Oldest() : nullptr;
    DWORD bytes = 0;
    if (slot && slot->GetResult(bytes, 0) != kIoPending)
        slot = nullptr;
    DWORD wait = std::min({allowed - quiet, DWORD(redir::RedirWaits().portWaitMs), m_pRedir->GetTOPeriod()});
    if (!replyOwed)
        wait = std::min(wait, std::max(kTakenLookMs, quiet / 8));
    m_pPort->WaitForPortEv(wait, slot, nullptr);
    m_pRedir->MonitorTimeouts(m_RcvReplyId, m_RcvStart);
    m_pRedir->CheckForwardedDevJobs();
    return true;
}
