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

    remote::ExchangeEnd End()
    {
        return [this](EndChance chance) {
            chances.push_back(chance);
            return chance == EndChance::kGiveUp || (chance == EndChance::kMayChange && deviceFree);
        };
    }
    bool Done() const { return !chances.empty() && chances.back() != EndChance::kNotNow && deviceFree; }
};

TEST(ExchangeEndsTest, AnEndChangesItsDeviceOnlyFromTheIdleProgramLoop)
{
    remote::IdleRule idle;
    remote::ExchangeEnds ends(idle);
    RecordedEnd nested, held, busyDevice;
    remotetest::InEventLoop([&] {
        // A job's wait on the GUI thread.
        QEventLoop wait;
        QTimer::singleShot(0, &wait, [&] {
            ends.Runner()(nested.End());
            wait.quit();
        });
        wait.exec();
    });
    ASSERT_TRUE(remotetest::PumpUntil([&] { return nested.Done(); }, 5000));
    EXPECT_EQ(nested.chances, (std::vector<EndChance>{EndChance::kNotNow, EndChance::kMayChange}));

    // A dialog holds the program.
    auto hold = std::make_unique<remote::IdleHold>(idle);
    remotetest::InEventLoop([&] { ends.Runner()(held.End()); });
    remotetest::PumpUntil([] { return false; }, 5 * remote::ExchangeEnds::kRetryMs);
    EXPECT_EQ(held.chances, std::vector<EndChance>{EndChance::kNotNow});
    hold.reset();
    ASSERT_TRUE(remotetest::PumpUntil([&] { return held.Done(); }, 5000));

    busyDevice.deviceFree = false;
    remotetest::InEventLoop([&] { ends.Runner()(busyDevice.End()); });
    ASSERT_TRUE(remotetest::PumpUntil([&] { return busyDevice.chances.size() > 2; }, 5000));
    busyDevice.deviceFree = true;
    ASSERT_TRUE(remotetest::PumpUntil([&] { return busyDevice.Done(); }, 5000));
    EXPECT_EQ(busyDevice.chances.front(), EndChance::kMayChange);
}

TEST(ExchangeEndsTest, TheProgramsEndGivesUpWhatWaitsAndWhatComesLater)
{
    remote::IdleRule idle;
    remote::ExchangeEnds ends(idle);
    RecordedEnd waiting, later;
    waiting.deviceFree = false;
    remotetest::InEventLoop([&] { ends.Runner()(waiting.End()); });
    ends.Stop();
    EXPECT_EQ(waiting.chances.back(), EndChance::kGiveUp);
    ends.Runner()(later.End());
    EXPECT_EQ(later.chances, std::vector<EndChance>{EndChance::kGiveUp});
}

}  // namespace
