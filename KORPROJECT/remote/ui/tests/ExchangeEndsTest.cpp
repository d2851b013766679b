// The end of a remote caller's device exchange changes its device only from
// the program's own loop while nothing holds the program: one that comes
// inside a nested loop (a job's wait, a dialog) or while its device is not
// free waits and is offered again; the program's end gives it up.
#include "DBusTestSupport.h"

#include "KORPROJECT/remote/ui/ExchangeEnds.h"
#include "KORPROJECT/remote/ui/IdleRule.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using remote::EndChance;

// An end that records its chances and is done at the first it may take
// while its device is free.
struct RecordedEnd {
    std::vector<EndChance> chances;
    bool deviceFree = true;
    bool done = false;

    remote::ExchangeEnd End()
    {
        return [this](EndChance chance) {
            chances.push_back(chance);
            done = chance == EndChance::kGiveUp || (chance == EndChance::kMayChange && deviceFree);
            return done;
        };
    }
};

TEST(ExchangeEndsTest, AnEndChangesItsDeviceOnlyFromTheIdleProgramLoop)
{
    RecordedEnd nested, held, busyDevice;
    remote::IdleRule idle;
    remote::ExchangeEnds ends(idle);
    remotetest::InEventLoop([&] {
        // A job's wait on the GUI thread.
        QEventLoop wait;
        QTimer::singleShot(0, &wait, [&] {
            ends.Runner()(nested.End());
            wait.quit();
        });
        wait.exec();
    });
    ASSERT_TRUE(remotetest::PumpUntil([&] { return nested.done; }, 5000));
    EXPECT_EQ(nested.chances, (std::vector<EndChance>{EndChance::kNotNow, EndChance::kMayChange}));

    // A dialog holds the program.
    auto hold = std::make_unique<remote::IdleHold>(idle);
    remotetest::InEventLoop([&] { ends.Runner()(held.End()); });
    remotetest::PumpUntil([] { return false; }, 5 * remote::ExchangeEnds::kRetryMs);
    EXPECT_EQ(held.chances, std::vector<EndChance>{EndChance::kNotNow});
    hold.reset();
    ASSERT_TRUE(remotetest::PumpUntil([&] { return held.done; }, 5000));

    busyDevice.deviceFree = false;
    remotetest::InEventLoop([&] { ends.Runner()(busyDevice.End()); });
    ASSERT_TRUE(remotetest::PumpUntil([&] { return busyDevice.chances.size() > 2; }, 5000));
    busyDevice.deviceFree = true;
    ASSERT_TRUE(remotetest::PumpUntil([&] { return busyDevice.done; }, 5000));
    EXPECT_EQ(busyDevice.chances.front(), EndChance::kMayChange);
}

TEST(ExchangeEndsTest, TheProgramsEndGivesUpWhatWaitsAndWhatComesLater)
{
    RecordedEnd waiting, later;
    remote::IdleRule idle;
    remote::ExchangeEnds ends(idle);
    waiting.deviceFree = false;
    remotetest::InEventLoop([&] { ends.Runner()(waiting.End()); });
    ends.Stop();
    EXPECT_EQ(waiting.chances.back(), EndChance::kGiveUp);
    ends.Runner()(later.End());
    EXPECT_EQ(later.chances, std::vector<EndChance>{EndChance::kGiveUp});
}

}  // namespace
