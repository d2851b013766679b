#pragma once

#include <cstdint>

namespace korproject {

// A program started for automation has no window the user could close: it
// ends once no caller has held an object or had a transfer under way for
// idleMs, so the separate calls of one script still reach one instance.
class AutomationEndRule {
public:
    static constexpr uint32_t kIdleMs = 60000;

    // The idle time starts at nowMs.
    AutomationEndRule(uint32_t nowMs, uint32_t idleMs = kIdleMs) : m_idleSince(nowMs), m_idleMs(idleMs) {}

    // busy: a caller holds an object or a transfer runs. Times are tick
    // counts; the difference stays right across their wrap.
    bool ShouldEnd(bool busy, uint32_t nowMs);

private:
    uint32_t m_idleSince;
    uint32_t m_idleMs;
};

}  // namespace korproject
