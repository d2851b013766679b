/*
 * Proposes a week from now and accepts the two rows only together.
 */
#include "Lib/dialogs/StartEndTimeDlg.h"

#include "PLATFORM/time/Clock.h"

bool CStartEndTimeDlg::GetStartEndTime(std::time_t& start, std::time_t& end) const
{
    // Local variables keep the caller's values untouched when only one row is valid.
    std::time_t first = 0, last = 0;
    if (!m_Start.Get(first) || !m_End.Get(last))
        return false;
    start = first;
    end = last;
    return true;
}

void CStartEndTimeDlg::OnInitDialog()
{
    const std::time_t now = plat::Now();
    m_Start.Set(now);
    m_End.Set(now + kProposedLength);
}

bool CStartEndTimeDlg::Ok(const DateRow& start, const DateRow& end)
{
    // A refused start skips the check of the end.
    if (!m_Check(start) || !m_Check(end))
        return false;
    m_Start = start;
    m_End = end;
    return true;
}
