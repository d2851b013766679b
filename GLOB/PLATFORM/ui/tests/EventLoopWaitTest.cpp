#include "PLATFORM/sync/Event.h"
#include "PLATFORM/ui/thread/EventLoopWait.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class EventLoopWaitTest : public ::testing::Test {
protected:
    EventLoopWaitTest()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
    }
    ~EventLoopWaitTest() override
    {
        if (setter.joinable()) setter.join();
    }

    // Sets the event from another thread once the posted work has run.
    void PostThenSetEvent()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                postedRan = true;
                setter = std::thread([this] { event.SetEvent(); });
            },
            Qt::QueuedConnection);
    }

    int argc = 0;
    char** argv = nullptr;
    std::unique_ptr<QApplication> app;
    CEvent event{false, false};
    bool postedRan = false;
    std::thread setter;
};

// Posted work runs while it waits; a timer that falls due meanwhile waits
// for its end, as does the auto-reset event's signal, which the wait takes.
TEST_F(EventLoopWaitTest, ServesPostedWorkAndHoldsTimersUntilTheEventIsSet)
{
    bool timerFired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timerFired = true; });
    timer.start(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // due before the wait starts
    PostThenSetEvent();
    EXPECT_TRUE(plat::WaitInEventLoop(event, {}, false));
    EXPECT_TRUE(postedRan);
    EXPECT_FALSE(timerFired);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerFired);
}

// The wait ends unset once giveUp says so after what came was served, or
// when the thread's loops are told to end (the program stops).
TEST_F(EventLoopWaitTest, EndsUnsetWhenGivenUpOrWhenTheLoopsEnd)
{
    bool cancelled = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { cancelled = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(plat::WaitInEventLoop(event, [&] { return cancelled; }, true));

    bool waited = true;
    QTimer::singleShot(0, [&] {  // inside the program's loop
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
        waited = plat::WaitInEventLoop(event, {}, false);
    });
    QApplication::exec();
    EXPECT_FALSE(waited);
}

// A bounded wait ends unset once its time has passed, though no event of the
// loop comes meanwhile, and serves posted work until then.
TEST_F(EventLoopWaitTest, EndsUnsetOnceItsTimeHasPassed)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { postedRan = true; }, Qt::QueuedConnection);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(plat::WaitInEventLoop(event, {}, false, 300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_TRUE(postedRan);

    PostThenSetEvent();
    EXPECT_TRUE(plat::WaitInEventLoop(event, {}, false, 60000));
}

}  // namespace
