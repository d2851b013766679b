// A device command handed to a thread of its own: it talks to the simulated
// recorder with what it was handed, and the device model changes only when
// the changes are applied.

#include "ConnCfgFixture.h"
#include "DeviceFixture.h"
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/device/HandedCommand.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/recorder/SimRecorder.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace handedtest {

using namespace devicetest;

constexpr size_t kFreshChannels = 141;
constexpr char kNetworkOnly[] = "[NetworkParameter]\r\nType=3\r\n";  // no recording records
constexpr int kRecorderBaudrate = 19200;

class HandedCommandTest : public cfgtest::ConnCfgTest {
protected:
    HandedCommandTest() : recorder(devtest::RecorderAt3())
    {
        plat::SetGuiThread();
        recorder.Start(pty.Master());
        MapCom(1, pty.SlavePath());
        WriteDeviceFile(File("device.kqd"), {{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}});
        device.Import(File("device.kqd"));
        recorder.WithDevice([](sim::RecorderDevice& d) {
            d.StoreReceived(1, kNetworkOnly);
            d.StoreReceived(2, "[Settings]\r\nBaudrate=" + std::to_string(kRecorderBaudrate) + "\r\n");
        });
    }
    ~HandedCommandTest() override { recorder.Stop(); }

    // Handed over here, run on a thread of its own.
    uint32_t RunBeside(korqdev::HandedCommand& handed, CGlbMem* text)
    {
        uint32_t result = 1;
        std::thread([&] { result = handed.Execute(text); }).join();
        return result;
    }
public:  // for the cases' checks
    size_t ActiveChannels() { return device.GetActiveChannelList()->size(); }
    CSerialConnectionCfg& Line() { return dynamic_cast<CSerialConnectionCfg&>(*device.GetConnectionCfg()); }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
    KorDevice device;
};

struct Change {
    const char* name;
    CommCmdTp command;
    std::function<bool(HandedCommandTest&)> changed;
};

// Each command leaves the model as it was until its changes are applied.
TEST_F(HandedCommandTest, TheModelChangesOnlyWhenTheChangesAreApplied)
{
    const Change changes[] = {
        {"device parameters received", cmdReceiveDevicePar,
         [](HandedCommandTest& t) { return t.ActiveChannels() == 0; }},
        {"communication settings received", cmdReceiveCommPar,
         [](HandedCommandTest& t) { return t.device.GetBaudrate() == kRecorderBaudrate; }},
        {"communication settings sent", cmdSendCommPar,
         [](HandedCommandTest& t) {
             return t.Line().GetPort() == nullptr && t.Line().Settings().Baudrate == kRecorderBaudrate;
         }},
    };
    ASSERT_EQ(ActiveChannels(), kFreshChannels);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        korqdev::HandedCommand handed(device, change.command);
        ASSERT_NE(Line().GetPort(), nullptr);  // made with the hand-over
        CGlbMem text;
        EXPECT_EQ(RunBeside(handed, &text), comm::kOk);
        EXPECT_FALSE(change.changed(*this));
        handed.Apply(device);
        EXPECT_TRUE(change.changed(*this));
        handed.Apply(device);  // once only
    }
    EXPECT_NE(recorder.ReceivedFiles()[2].find("Baudrate=" + std::to_string(kRecorderBaudrate)), std::string::npos);
}

// The parameters a send without a text of its own takes are the model's at
// the hand-over, whatever the model holds when the thread gets to them.
TEST_F(HandedCommandTest, ASendTakesTheModelAsItWasHandedOver)
{
    korqdev::HandedCommand handed(device, cmdSendDevicePar);
    korqdev::HandedCommand receive(device, cmdReceiveDevicePar);
    CGlbMem received;
    ASSERT_EQ(RunBeside(receive, &received), comm::kOk);
    receive.Apply(device);
    ASSERT_EQ(ActiveChannels(), 0u);

    EXPECT_EQ(RunBeside(handed, nullptr), comm::kOk);
    handed.Apply(device);
    EXPECT_EQ(ActiveChannels(), 0u);  // a send of the model's own text changes nothing
    // What the recorder got is the full text of the hand-over: taken back, it records again.
    korqdev::HandedCommand back(device, cmdReceiveDevicePar);
    CGlbMem text;
    ASSERT_EQ(RunBeside(back, &text), comm::kOk);
    back.Apply(device);
    EXPECT_EQ(ActiveChannels(), kFreshChannels);
}

}  // namespace handedtest
