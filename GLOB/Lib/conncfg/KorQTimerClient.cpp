#include "Lib/conncfg/KorQTimerClient.h"

#include "Lib/conncfg/ConnectionCfg.h"
#include "VASKO32/log/Log.h"

KorQTimerClient::KorQTimerClient(CConnectionCfg* cfg, COleDateTime due, int interval)
    : m_pCfg(cfg), m_Due(due), m_Interval(interval)
{
}

void KorQTimerClient::Tick()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    if (m_Due > now) {
        m_pCfg->CheckLine();
        return;
    }
    vasko32::LogMsgLn("KorQTimerClient::Tick():: Try next values\n");
    // A failed start keeps the due time, so the next tick tries again.
    if (m_pCfg->StartTransferThread() != 0)
        return;
    m_Due = now.AddMinutes(m_Interval);
}
