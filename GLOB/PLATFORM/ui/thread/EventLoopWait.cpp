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

// A system timer served by the loop, which serves no Qt timers: it calls
// fired after firstMs, then every everyMs (0: once). Armed is false when no
// descriptor was left for it.
class LoopTimer {
public:
    LoopTimer(uint32_t firstMs, uint32_t everyMs, std::function<void()> fired)
        : m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd < 0) return;
        const auto spec = [](uint32_t ms) { return timespec{time_t(ms / 1000), long(ms % 1000) * 1000000}; };
        const itimerspec times{spec(everyMs), spec(firstMs)};
        if (::timerfd_settime(m_fd, 0, &times, nullptr) != 0) return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [fd = m_fd, fired = std::move(fired)] {
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t taken = ::read(fd, &expirations, sizeof expirations);
            fired();
        });
    }
    ~LoopTimer()
    {
        m_notifier.reset();
        if (m_fd >= 0) ::close(m_fd);
    }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    bool Armed() const { return bool(m_notifier); }

private:
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Wakes the loop now and then while nothing arrives, so that giveUp sees a
// deadline pass; without a descriptor left, giveUp is asked when something arrives.
constexpr uint32_t kGiveUpStepMs = 100;

}  // namespace

bool WaitInEventLoop(CEvent& event, const std::function<bool()>& giveUp, bool withInput, uint32_t ms)
{
    if (event.Wait(0) == WAIT_OBJECT_0) return true;
    if (!QCoreApplication::instance() || ms == 0) return event.Wait(ms) == WAIT_OBJECT_0;
    QEventLoop loop;
    std::unique_ptr<LoopTimer> deadline;
    if (ms != INFINITE) {
        deadline = std::make_unique<LoopTimer>(ms, 0, [&loop] { loop.quit(); });
        // No descriptor left for the timer: a bounded wait that serves nothing.
        if (!deadline->Armed()) return event.Wait(ms) == WAIT_OBJECT_0;
    }
    QSocketNotifier signalled(event.Fd(), QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &loop, [&] {
        signalled.setEnabled(false);  // readable until taken: a loop nested in this one must not spin on it
        loop.quit();
    });
    // Asked whenever the loop has served what came: a cancel click ends the wait there.
    std::unique_ptr<LoopTimer> wake;
    if (giveUp) {
        wake = std::make_unique<LoopTimer>(kGiveUpStepMs, kGiveUpStepMs, [] {});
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
