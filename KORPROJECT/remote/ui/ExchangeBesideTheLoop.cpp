#include "KORPROJECT/remote/ui/ExchangeBesideTheLoop.h"

#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/ui/IdleRule.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "WVS/log/Log.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <exception>
#include <thread>

namespace remote {

namespace {

// The main window takes no input while the exchange runs, and shows it.
class InputHeld {
public:
    InputHeld() : m_window(plat::GetMainWindow())
    {
        if (m_window) m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~InputHeld()
    {
        QApplication::restoreOverrideCursor();
        if (m_window) m_window->setEnabled(true);
    }
    InputHeld(const InputHeld&) = delete;
    InputHeld& operator=(const InputHeld&) = delete;

private:
    QPointer<QWidget> m_window;
};

uint32_t RunBesideTheLoop(IdleRule& idle, const std::function<uint32_t()>& exchange)
{
    IdleHold busy(idle);
    InputHeld input;
    CEvent done(false, true);
    uint32_t result = 0;
    std::thread worker([&] {
        try {
            result = exchange();
        } catch (const std::exception& error) {
            // Not beyond this thread: that would end the program.
            zebutil::LogErr("Device exchange for a remote request: %s", error.what());
            result = kErrWrongState;
        }
        done.SetEvent();
    });
    {
        QEventLoop loop;
        QSocketNotifier ended(done.Fd(), QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &loop, [&] {
            ended.setEnabled(false);  // the event stays set: a loop nested in this one must not spin on it
            loop.quit();
        });
        // The exchange ends within its own time-outs; user input waits for it.
        if (done.Wait(0) != WAIT_OBJECT_0) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    return result;
}

}  // namespace

DeviceExchangeRunner ExchangeBesideTheLoop(IdleRule& idle)
{
    return [&idle](const std::function<uint32_t()>& exchange) { return RunBesideTheLoop(idle, exchange); };
}

}  // namespace remote
