#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/sync/Event.h"

#include <functional>
#include <memory>
#include <thread>

namespace plat {

// A thread whose end can be waited for with a time-out, as the design waits
// on its threads (stopping a port, a monitor or a background job). One owner
// starts, waits for and destroys it.
class ZEB_EXPORT Thread {
public:
    Thread() = default;
    // Waits for the end of a running thread, since its body uses its owner;
    // a thread that destroys its own object is let go instead.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs body on a new thread; false while the last one still runs or when
    // the system cannot start a thread.
    bool Start(std::function<void()> body);

    // WAIT_OBJECT_0 once the body has returned (at once when none was
    // started), else WAIT_TIMEOUT after ms milliseconds; the thread runs on.
    uint32_t WaitForEnd(uint32_t ms);
    bool IsRunning();
    // Set while no body runs (manual reset), for a wait of the owner's own
    // kind; WaitForEnd collects the thread afterwards.
    CEvent& Ended() { return *m_ended; }

private:
    std::thread m_thread;
    // Manual reset, set while no body runs; shared with the thread, which
    // may outlive this object.
    std::shared_ptr<CEvent> m_ended = std::make_shared<CEvent>(true, true);
};

// The thread that runs the user interface, as the program or a test names it;
// windows and questions are shown on it only.
ZEB_EXPORT void SetGuiThread();
ZEB_EXPORT bool IsGuiThread();

}  // namespace plat
