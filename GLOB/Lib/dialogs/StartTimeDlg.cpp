#include "Lib/dialogs/StartTimeDlg.h"

#include "PLATFORM/time/Clock.h"

void CStartTimeDlg::OnInitDialog() { m_Start.Set(plat::Now()); }
