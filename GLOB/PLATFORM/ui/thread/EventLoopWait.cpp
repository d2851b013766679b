#include "PLATFORM/ui/thread/EventLoopWait.h"

#include "PLATFORM/sync/Event.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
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

// Wakes the loop now and then while nothing arrives, so that giveUp sees a
// deadline pass; timers cannot, as they wait for the end. Without a
// descriptor left, giveUp is asked when something arrives.
class PeriodicWake {
public:
    static constexpr long kStepNs = 100'000'000;

    PeriodicWake() : m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd < 0) return;
        const itimerspec every{{0, kStepNs}, {0, kStepNs}};
        ::timerfd_settime(m_fd, 0, &every, nullptr);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [fd = m_fd] {
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t taken = ::read(fd, &expirations, sizeof expirations);
        });
    }
    ~PeriodicWake()
    {
        m_notifier.reset();
        if (m_fd >= 0) ::close(m_fd);
    }
    PeriodicWake(const PeriodicWake&) = delete;
    PeriodicWake& operator=(const PeriodicWake&) = delete;

private:
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

bool WaitInEventLoop(CEvent& event, const std::function<bool()>& giveUp, bool withInput)
{
    if (event.Wait(0) == WAIT_OBJECT_0) return true;
    if (!QCoreApplication::instance()) return event.Wait(INFINITE) == WAIT_OBJECT_0;
    QEventLoop loop;
    QSocketNotifier signalled(event.Fd(), QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &loop, [&] {
        signalled.setEnabled(false);  // readable until taken: a loop nested in this one must not spin on it
        loop.quit();
    });
    // Asked whenever the loop has served what came: a cancel click ends the wait there.
    std::unique_ptr<PeriodicWake> wake;
    if (giveUp) {
        wake = std::make_unique<PeriodicWake>();
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&] {
                             if (giveUp()) loop.quit();
                         });
    }
    QEventLoop::ProcessEventsFlags flags = QEventLoop::X11ExcludeTimers;
    if (!withInput) flags |= QEventLoop::ExcludeUserInputEvents;
    {
        ClosesRefused closes;
        if (!giveUp || !giveUp()) loop.exec(flags);
    }
    return event.Wait(0) == WAIT_OBJECT_0;
}

}  // namespace plat
