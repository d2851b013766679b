#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <cstdint>

// Where a job posts its progress; the programs bind it to a queued signal
// delivered on their GUI thread.
class ZEB_EXPORT MessageSink {
public:
    virtual void Post(DWORD message, uintptr_t wParam, intptr_t lParam) = 0;

protected:
    ~MessageSink() = default;
};

// A progress target: sink and message; both set means "post".
struct WndMsgTp {
    MessageSink* sink = nullptr;
    DWORD message = 0;
};
