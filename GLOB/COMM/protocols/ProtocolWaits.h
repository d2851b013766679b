#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <atomic>

// The telegram protocols' long waits, in one place so that tests lower them.
namespace comm {

struct ProtocolWaitsTp {
    // A Quendor recorder that answered "busy" is asked again after this.
    std::atomic<DWORD> quendorBusyMs{15000};
    // A window job hears nothing of its peer this long (beyond the port's idle
    // time) before it sends its PDUs again or gives up.
    std::atomic<DWORD> pduDeadlineMs{120000};
    // The same for a KorvenR recorder.
    std::atomic<DWORD> korvenRPduDeadlineMs{30000};
    // A window job's cancel PDU must be written within this.
    std::atomic<DWORD> cancelWriteMs{60000};
};

ZEB_EXPORT ProtocolWaitsTp& ProtocolWaits();

}  // namespace comm
