// A device's automatic transfer end to end: a serial configuration on a
// pseudo-terminal with the simulated recorder on its other end, whose
// measured-value file holds the reference records.

#include "ConnCfgFixture.h"
#include "DeviceFixture.h"
#include "DeviceLink.h"

#include "Lib/status/KorQStatus.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"
#include "VASKO32/channel/VkChannel.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace devicetest;

constexpr int kTransferWaitMs = 20000;

class KorDeviceTransferTest : public cfgtest::ConnCfgTest {
protected:
    KorDeviceTransferTest() : recorder(devtest::RecorderAt3())
    {
        recorder.Start(pty.Master());
        MapCom(1, pty.SlavePath());
        recorder.WithDevice([](sim::RecorderDevice& d) { d.StoreRecords(kVoltageL1 + kNoSuchChannel + kEventVoltageL2); });
    }
    ~KorDeviceTransferTest() override { recorder.Stop(); }

    void ImportDeviceOnCom1(KorDevice& device)
    {
        ASSERT_NO_FATAL_FAILURE(WriteDeviceFile(
            File("device.kqd"), {{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}}, "01.06.2026 11:30:00"));
        device.Import(File("device.kqd"));
    }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
};

TEST_F(KorDeviceTransferTest, OneTickFillsTheChannelsOfTheRecords)
{
    KorDevice device;
    ASSERT_NO_FATAL_FAILURE(ImportDeviceOnCom1(device));
    ASSERT_EQ(device.GetDescription(), "COM 1 / 3");

    ASSERT_EQ(device.StartDataTransfer(), 0u);  // due: the first run starts at once
    ASSERT_TRUE(device.GetConnectionCfg()->WaitForTransferThread(kTransferWaitMs));
    EXPECT_EQ(device.GetConnectionCfg()->LastTransferResult(), 0u);
    VkChannel* voltage = ChannelOf(device, 0x01900000);
    VkChannel* event = ChannelOf(device, 0x05780001);
    ASSERT_TRUE(voltage && event);
    EXPECT_FLOAT_EQ(voltage->GetData().GetValue(), 230.5f);
    EXPECT_FLOAT_EQ(event->GetData().GetValue(), 180.25f);
    EXPECT_EQ(event->GetData().GetTimestamp().GetStdTimeMSec(), 250);
    EXPECT_EQ(device.StopDataTransfer(), 0u);
}

// A due run while a command holds the device waits for its turn and sends
// nothing; a stop of the transfer ends that wait.
TEST_F(KorDeviceTransferTest, AStopEndsARunThatWaitsForItsTurn)
{
    KorDevice device;
    ASSERT_NO_FATAL_FAILURE(ImportDeviceOnCom1(device));
    CConnectionCfg& cfg = *device.GetConnectionCfg();
    ASSERT_TRUE(device.Turn().Take(0));  // as a command does
    ASSERT_EQ(device.StartDataTransfer(), 0u);
    EXPECT_FALSE(cfg.WaitForTransferThread(300));
    EXPECT_TRUE(recorder.Requests().empty());
    EXPECT_EQ(device.StopDataTransfer(), 0u);
    EXPECT_TRUE(cfg.WaitForTransferThread(0));
    EXPECT_TRUE(recorder.Requests().empty());
    device.Turn().Give();
}

// Commands from another thread (as a remote request runs them) while runs of
// the transfer fetch files of several blocks: the recorder sees every login
// ... logout and every fetch whole, and everything succeeds.
TEST_F(KorDeviceTransferTest, CommandsAndTransferRunsTakeTurnsAtTheRecorder)
{
    constexpr int kRuns = 12;
    std::string records;
    for (int i = 0; i < 60; ++i) records += kVoltageL1;  // 4 blocks
    KorDevice device;
    ASSERT_NO_FATAL_FAILURE(ImportDeviceOnCom1(device));
    CConnectionCfg& cfg = *device.GetConnectionCfg();
    ASSERT_EQ(device.StartDataTransfer(), 0u);
    ASSERT_TRUE(cfg.WaitForTransferThread(kTransferWaitMs));

    std::atomic<bool> done{false};
    std::vector<uint32_t> commandResults;
    std::thread commands([&] {
        while (!done) {
            CGlbMem text;
            commandResults.push_back(device.ExecuteCommand(cmdIdentification, true, &text));
            KorQStatus* status = nullptr;
            commandResults.push_back(device.GetLastStatus(&status));
            delete status;
        }
    });
    for (int run = 0; run < kRuns; ++run) {
        recorder.WithDevice([&](sim::RecorderDevice& d) { d.StoreRecords(records); });
        cfg.StartTransferThread();  // as a due tick does
        ASSERT_TRUE(cfg.WaitForTransferThread(kTransferWaitMs));
        EXPECT_EQ(cfg.LastTransferResult(), 0u) << "run " << run;
    }
    done = true;
    commands.join();
    EXPECT_EQ(recorder.OutOfTurnRequests(), 0u);
    EXPECT_GE(commandResults.size(), 2u);
    for (uint32_t result : commandResults)
        EXPECT_EQ(result, 0u);
    EXPECT_EQ(device.StopDataTransfer(), 0u);
}

}  // namespace
