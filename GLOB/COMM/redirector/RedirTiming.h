#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <atomic>

// The redirector's long waits, in one place so that tests can lower them.
namespace redir {

struct Waits {
    std::atomic<DWORD> replyMarginMs{10000};        // a request's time-out plus this
    std::atomic<DWORD> passThroughExtraMs{20000};   // added to a remote device job's time-out
    std::atomic<DWORD> sendExtraMs{30000};          // the port's idle time plus this per send
    std::atomic<DWORD> framedReceiveExtraMs{90000}; // three idle times plus this for a framed reply
    std::atomic<DWORD> streamReceiveExtraMs{30000}; // one idle time plus this for a TCP reply
    std::atomic<DWORD> finishMs{60000};             // outstanding sends at the transfer's end
    std::atomic<DWORD> routeAgeMs{3600000};         // routes older than this are dropped
    std::atomic<DWORD> portWaitMs{5000};            // the longest single wait of the transfer
    std::atomic<DWORD> replyStallMs{60000};         // a limited peer over its soft share that takes no byte this long is dropped
    std::atomic<DWORD> serverPollMs{333};
    std::atomic<DWORD> serverStartMs{5000};         // the server must appear within this
    std::atomic<DWORD> serverGraceMs{200};          // and gets this once it did
};

ZEB_EXPORT Waits& RedirWaits();

}  // namespace redir
