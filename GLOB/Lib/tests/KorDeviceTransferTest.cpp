// A device's automatic transfer end to end: a serial configuration on a
// pseudo-terminal with the simulated recorder on its other end, whose
// measured-value file holds the reference records.

#include "ConnCfgFixture.h"
#include "DeviceFixture.h"
#include "DeviceLink.h"

#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"
#include "VASKO32/channel/VkChannel.h"

#include <gtest/gtest.h>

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

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
};

TEST_F(KorDeviceTransferTest, OneTickFillsTheChannelsOfTheRecords)
{
    KorDevice device;
    ASSERT_NO_FATAL_FAILURE(WriteDeviceFile(
        File("device.kqd"), {{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}}, "01.06.2026 11:30:00"));
    device.Import(File("device.kqd"));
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

}  // namespace
