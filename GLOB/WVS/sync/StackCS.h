#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"

#include <cstdint>

// Scoped lock on a critical section: enters it on construction, may enter and
// leave it again, and on destruction leaves it exactly as often as it still
// holds it. Lives on one thread's stack. Not copyable: two objects counting the
// same entries would leave the section more often than it was entered.
class ZEB_EXPORT CStackCS {
public:
    explicit CStackCS(CCriticalSection& section);
    ~CStackCS();
    CStackCS(const CStackCS&) = delete;
    CStackCS& operator=(const CStackCS&) = delete;

    void Lock();
    // Leaves the section once, if this object holds it.
    void Unlock();

private:
    CCriticalSection* m_section;
    int32_t m_count = 0;
};
