#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/timer/VkTimerClient.h"
#include "VASKO32/timer/VkTimerSrv.h"
#include "VASKO32/ui/entry/Vasko32UiEntry.h"
#include "VASKO32/ui/timer/VkQtTimerDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class CountingClient : public VkTimerClient {
public:
    explicit CountingClient(int* ticks) : m_ticks(ticks) {}
    int GetInterval() override { return 20; }
    void Tick() override { ++*m_ticks; }

private:
    int* m_ticks;
};

// Loading the library installs nothing, whatever the link flags; the program's
// call of InitVasko32Ui does. A service made without a driver then gets the
// QTimer one.
TEST(QtTimerDriverTest, ClientOfTwentyMillisecondsTicksThreeTimes)
{
    EXPECT_EQ(VkTimerDriver::MakeDefault(), nullptr);
    InitVasko32Ui();
    EXPECT_NE(dynamic_cast<VkQtTimerDriver*>(VkTimerDriver::MakeDefault().get()), nullptr);
    VkTimerSrv service;
    int ticks = 0;
    service.AddClient(new CountingClient(&ticks));

    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 3);
}

// The same call gives the configuration dialogs their frame: a manager
// without one of its own then opens the framework's.
TEST(Vasko32UiStartUpTest, ConfigurationManagersGetTheFrameDialogs)
{
    XCfgManager::SetDefaultFrameFactory(nullptr);
    XCfgManager manager;
    InitVasko32Ui();
    EXPECT_NE(manager.GetFrameFactory(), nullptr);
}

}  // namespace
