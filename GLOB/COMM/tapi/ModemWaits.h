#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <atomic>

// The long waits of the modem lines, in one place so that tests lower them.
namespace comm {

struct ModemWaitsTp {
    std::atomic<DWORD> initReplyMs{5000};     // OK to the init string
    std::atomic<DWORD> dialMs{60000};         // a result after dialling or answering
    std::atomic<DWORD> dtrDropMs{1000};       // DTR held low to hang up
    std::atomic<DWORD> hangUpReplyMs{1000};   // OK to "AT" and to "ATH"
    std::atomic<DWORD> guardMs{1000};         // silence around "+++"
    std::atomic<DWORD> threadStopMs{5000};    // the event thread's end
    std::atomic<DWORD> portStepMs{5000};      // one step of a modem port's open or close
};

ZEB_EXPORT ModemWaitsTp& ModemWaits();

}  // namespace comm
