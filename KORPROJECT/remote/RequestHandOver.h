#pragma once

#include <cstdint>

class CEvent;
class CGlbMem;

namespace remote {

// How a transport's own thread has a request dispatched on the thread that
// owns the document (the GUI thread), and waits for the result.
class RequestHandOver {
public:
    virtual ~RequestHandOver() = default;
    // Runs the dispatcher on the owning thread; returns its result.
    virtual uint32_t Dispatch(CGlbMem& request, CGlbMem& reply) = 0;
    // For the owning thread while it waits for a transport thread: set while
    // hand-overs wait; ServePending runs them there, so neither thread waits
    // on the other.
    virtual CEvent& PendingEvent() = 0;
    virtual void ServePending() = 0;
};

}  // namespace remote
