#include "PLATFORM/ui/thread/EventLoopWait.h"

#include "PLATFORM/sync/Event.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <memory>

namespace plat {

namespace {

// The user may ask again once the wait has ended.
class ClosesRefused : public QObject {
public:
    ClosesRefused() { QCoreApplication::instance()->installEventFilter(this); }
    ~ClosesRefused() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous()) return false;
        event->ignore();
        return true;
    }
};

// A system timer that ends the loop: the loop serves no Qt timers.
class LoopDeadline {
public:
    LoopDeadline(uint32_t ms, QEventLoop& loop) : m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd < 0) return;
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(ms / 1000);
        spec.it_value.tv_nsec = long(ms % 1000) * 1000000;
        if (::timerfd_settime(m_fd, 0, &spec, nullptr) != 0) return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
            m_notifier->setEnabled(false);
            loop.quit();
        });
    }
    ~LoopDeadline()
    {
        m_notifier.reset();
        if (m_fd >= 0) ::close(m_fd);
    }
    LoopDeadline(const LoopDeadline&) = delete;
    LoopDeadline& operator=(const LoopDeadline&) = delete;

    bool Armed() const { return bool(m_notifier); }

private:
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

bool WaitInEventLoop(CEvent& event, const std::function<bool()>& giveUp, bool withInput, uint32_t ms)
{
    if (event.Wait(0) == WAIT_OBJECT_0) return true;
    if (!QCoreApplication::instance() || ms == 0) return event.Wait(ms) == WAIT_OBJECT_0;
    QEventLoop loop;
    std::unique_ptr<LoopDeadline> deadline;
    if (ms != INFINITE) {
        deadline = std::make_unique<LoopDeadline>(ms, loop);
        // No descriptor left for the timer: a bounded wait that serves nothing.
        if (!deadline->Armed()) return event.Wait(ms) == WAIT_OBJECT_0;
    }
    QSocketNotifier signalled(event.Fd(), QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &loop, [&] {
        signalled.setEnabled(false);  // readable until taken: a loop nested in this one must not spin on it
        loop.quit();
    });
    // Asked whenever the loop has served what came: a cancel click ends the wait there.
    if (giveUp)
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&] {
                             if (giveUp()) loop.quit();
                         });
    QEventLoop::ProcessEventsFlags flags = QEventLoop::X11ExcludeTimers;
    if (!withInput) flags |= QEventLoop::ExcludeUserInputEvents;
    {
        ClosesRefused closes;
        if (!giveUp || !giveUp()) loop.exec(flags);
    }
    return event.Wait(0) == WAIT_OBJECT_0;
}

}  // namespace plat
