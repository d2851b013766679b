/*
 * Proposes the present time and replaces the stored row only after a successful check.
 */
#include "Lib/dialogs/StartTimeDlg.h"

#include "PLATFORM/time/Clock.h"

void CStartTimeDlg::OnInitDialog() { m_Start.Set(plat::Now()); }

bool CStartTimeDlg::Ok(const DateRow& start)
{
    if (!m_Check(start))
        return false;
    m_Start = start;
    return true;
}
