#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/time/OleDateTime.h"
#include "VASKO32/timer/VkTimerClient.h"

class CConnectionCfg;

// Starts a configuration's transfer when it is due, and lets it watch its
// line in between.
class ZEB_EXPORT KorQTimerClient : public VkTimerClient {
public:
    static constexpr int kPeriodMs = 20000;

    KorQTimerClient(CConnectionCfg* cfg, COleDateTime due, int interval);

    int GetInterval() override { return kPeriodMs; }
    void Tick() override;

    const COleDateTime& GetDueTime() const { return m_Due; }

private:
    CConnectionCfg* m_pCfg;
    COleDateTime m_Due;
    int m_Interval;  // minutes
};
