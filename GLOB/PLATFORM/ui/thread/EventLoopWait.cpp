#include "PLATFORM/ui/thread/EventLoopWait.h"

#include "PLATFORM/sync/Event.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>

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
