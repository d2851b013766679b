// 515 and 516 start and stop the master's data transfer of a project whose
// device talks to a simulated recorder.

#include "RemoteProject.h"

#include "KORPROJECT/remote/RemoteResults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace remote;
using namespace remotetest;

namespace {

const Bytes kAcknowledged = Hex("64 00 00 00 00 00 00 00 00 00 00 00");

class TransferHandlersTest : public RemoteProject {
protected:
    TransferHandlersTest() : device(AddRecorderDevice(AddNode(*master, "Knoten1"), "Ger\xE4t 1")) {}

    NvDevice& device;
};

// The device library's peers send 515's head alone: mode 0, which appends to
// the current data folder. A second start while it runs gives 3; a stop
// without a running transfer is no failure.
TEST_F(TransferHandlersTest, StartAndStopTheDataTransfer)
{
    MakeProjectFolder();
    EXPECT_EQ(Run(515, {}).reply, kAcknowledged);
    EXPECT_TRUE(master->IsTransferRunning());
    EXPECT_EQ(master->GetCurrentDataFolder(), ProjectFolder() + "/DATA0");
    EXPECT_TRUE(std::filesystem::exists(ProjectFolder() + "/DATA0/DEV2DIR.kqv"));
    EXPECT_EQ(Run(515, U16(0)).result, kErrWrongState);
    EXPECT_TRUE(commands.empty());

    WaitForTransfers();
    EXPECT_EQ(Run(516, {}).reply, kAcknowledged);
    EXPECT_FALSE(master->IsTransferRunning());
    EXPECT_EQ(Run(516, {}).reply, kAcknowledged);
}

// The start's and the stop's failures are the requests' results.
TEST_F(TransferHandlersTest, FailuresAreReported)
{
    tmp.Write("Proj", "in the way of the project folder");
    EXPECT_EQ(Run(515, U16(1)).result, kMeasDataFileError);
    EXPECT_FALSE(master->IsTransferRunning());

    std::filesystem::remove(ProjectFolder());
    MakeProjectFolder();
    ASSERT_EQ(Run(515, U16(1)).result, 0u);
    WaitForTransfers();
    devices->stopResult = 0x40002;
    EXPECT_EQ(Run(516, {}).result, 0x40002u);
    EXPECT_TRUE(master->IsTransferRunning());
    devices->stopResult.reset();
    EXPECT_EQ(Run(516, {}).result, 0u);
}

// Mode 2 first starts measuring on the devices that report "not started".
TEST_F(TransferHandlersTest, ModeTwoStartsWaitingDevicesFirst)
{
    NvDevice& plain = AddPlainDevice(*master, "Ger\xE4t 2");
    MakeProjectFolder();
    ASSERT_EQ(Run(515, U16(2)).result, 0u);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (Command{device.GetDevice(), cmdStartMeasuring, true, "(none)"}));
    EXPECT_NE(plain.GetDevice(), commands[0].device);
    EXPECT_EQ(Line(0).recorder.State(), sim::MeasuringState::kRunning);
    WaitForTransfers();
    ASSERT_EQ(Run(516, {}).result, 0u);

    commands.clear();
    ASSERT_EQ(Run(515, U16(2)).result, 0u);
    EXPECT_TRUE(commands.empty()) << "running already";
    WaitForTransfers();
    ASSERT_EQ(Run(516, {}).result, 0u);
}

// A device that another exchange uses (a request's, or one that holds its
// turn: a command, a run): mode 2 is refused at once, busy, and starts
// nothing, rather than waiting for the device. A request's exchange refuses
// every mode, as it greys the user's Start: the transfer's runs would wait
// for it, and its end for the transfer.
TEST_F(TransferHandlersTest, AStartIsRefusedWhileADeviceIsInUse)
{
    MakeProjectFolder();
    KorDevice& recorder = *device.GetDevice();
    const struct {
        const char* name;
        uint16_t mode;
        std::function<void()> use, free;
    } uses[] = {
        {"mode 0, a request's exchange", 0, [&] { device.SetUse(1); }, [&] { device.SetUse(0); }},
        {"mode 1, a request's exchange", 1, [&] { device.SetUse(1); }, [&] { device.SetUse(0); }},
        {"mode 2, a request's exchange", 2, [&] { device.SetUse(1); }, [&] { device.SetUse(0); }},
        {"mode 2, the device's turn", 2, [&] { ASSERT_TRUE(recorder.Turn().Take(0)); },
         [&] { recorder.Turn().Give(); }},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.name);
        use.use();
        EXPECT_EQ(Run(515, U16(use.mode)).result, kDeviceExchangeRuns);
        use.free();
        EXPECT_TRUE(commands.empty());
        EXPECT_FALSE(master->IsTransferRunning());
        EXPECT_EQ(Line(0).recorder.State(), sim::MeasuringState::kNotStarted);
    }
}

}  // namespace
