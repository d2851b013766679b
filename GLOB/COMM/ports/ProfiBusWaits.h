#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <atomic>

// The Profibus ports' long waits, in one place so that tests lower them.
namespace comm {

struct ProfiBusWaitsTp {
    // A DPV1 connection opens no sooner than this after its board's activation.
    std::atomic<DWORD> activationMs{5000};
    // An optimised request that an offline slave has left unanswered this long
    // makes the slave's record start afresh.
    std::atomic<DWORD> offlineResetMs{10000};
};

ZEB_EXPORT ProfiBusWaitsTp& ProfiBusWaits();

}  // namespace comm
