/*
 * Measures idle time by polling: each busy call restarts the span at nowMs.
 */
#include "KORPROJECT/app/core/startup/AutomationEnd.h"

namespace korproject {

bool AutomationEndRule::ShouldEnd(bool busy, uint32_t nowMs)
{
    if (busy) {
        m_idleSince = nowMs;
        return false;
    }
    return nowMs - m_idleSince >= m_idleMs;
}

}  // namespace korproject
