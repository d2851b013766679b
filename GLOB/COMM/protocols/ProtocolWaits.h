#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <atomic>

// The telegram protocols' long waits, in one place so that tests lower them.
namespace comm {

struct ProtocolWaitsTp {
    // A Quendor recorder that answered "busy" is asked again after this.
    std::atomic<DWORD> quendorBusyMs{15000};
};

ZEB_EXPORT ProtocolWaitsTp& ProtocolWaits();

}  // namespace comm
