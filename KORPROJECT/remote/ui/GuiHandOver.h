#pragma once

#include "KORPROJECT/remote/RequestHandOver.h"
#include "KORPROJECT/remote/ui/IdleRule.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/Event.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace remote {

class RequestDispatcher;

// Hands remote requests over to the GUI thread, in whatever loop it runs, so
// no caller waits on a window: a request that arrives while a dialog's loop
// runs is served there. The dispatcher runs a
// request that would change the project or the transfer only when the idle
// rule lets it, and refuses it busy otherwise. Lives on the GUI thread; it
// must outlive every transport thread that hands over to it, and the
// dispatcher must outlive it.
class ZEB_EXPORT GuiHandOver : public QObject, public RequestHandOver {
public:
    explicit GuiHandOver(RequestDispatcher& dispatcher, QObject* parent = nullptr);
    ~GuiHandOver() override;

    // GUI thread: whether the program is idle, and what holds it busy.
    IdleRule& Idle() { return m_idle; }

    // Any thread: work for the GUI thread, run in the order posted.
    void Post(std::function<void()> work);

    const RequestDispatcher& Dispatcher() const { return m_dispatcher; }

    // RequestHandOver, from a transport thread.
    uint32_t Dispatch(CGlbMem& request, CGlbMem& reply) override;
    CEvent& PendingEvent() override { return m_pending; }
    // GUI thread: runs what waits.
    void ServePending() override;

private:
    // Runs queued work, one piece after the other.
    void Drain();

    RequestDispatcher& m_dispatcher;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_queue;  // guarded by m_lock
    CEvent m_pending{false, true};              // set while the queue holds work
    // Watches m_pending on the GUI thread: no Qt object crosses threads, so
    // the hand-over is what ThreadSanitizer sees (the queue's mutex).
    std::unique_ptr<QSocketNotifier> m_notifier;
    IdleRule m_idle;
};

}  // namespace remote
