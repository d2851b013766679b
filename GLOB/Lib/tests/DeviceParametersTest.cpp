// A whole device's parameters against the simulated recorder on a serial
// line: what the model takes from the recorder, what it sends, and that its
// channels follow.

#include "ConnCfgFixture.h"
#include "DeviceFixture.h"
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/recorder/SimRecorder.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace devicetest;
using namespace korqdev;

constexpr size_t kNewDeviceChannels = 141;

// A device on COM1 whose recorder holds no parameter text: it answers the
// request for one with an empty file.
class DeviceParameters : public cfgtest::ConnCfgTest {
protected:
    DeviceParameters() : recorder(devtest::RecorderAt3())
    {
        plat::SetGuiThread();
        recorder.Start(pty.Master());
        MapCom(1, pty.SlavePath());
        WriteDeviceFile(File("device.kqd"), {{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}});
        device.Import(File("device.kqd"));
    }
    ~DeviceParameters() override { recorder.Stop(); }

    // The parameter file the device would save now.
    std::string Saved()
    {
        EXPECT_NE(device.Export(File("saved.kqd")), 0);
        return plat::testing::TempDir::Read(File("saved.kqd"));
    }
    size_t ActiveChannels() { return device.GetActiveChannelList()->size(); }
    size_t RequestsStartingWith(const std::string& command)
    {
        const std::vector<std::string> requests = recorder.Requests();
        return size_t(std::count_if(requests.begin(), requests.end(),
                                    [&](const std::string& r) { return r.rfind(command, 0) == 0; }));
    }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
    KorDevice device;
};

TEST_F(DeviceParameters, ARecorderWithoutParametersLeavesTheModelAsItWas)
{
    const std::string before = Saved();
    ASSERT_EQ(ActiveChannels(), kNewDeviceChannels);
    for (const bool silent : {true, false}) {
        boxes.QueueAnswer(IDYES);  // would take the text, were the user asked
        CGlbMem text;
        EXPECT_EQ(device.ExecuteCommand(cmdReceiveDevicePar, silent, &text), kNoParameters) << silent;
        EXPECT_EQ(text.GetSize(), 0u) << silent;
        EXPECT_EQ(Saved(), before) << silent;
        EXPECT_EQ(ActiveChannels(), kNewDeviceChannels) << silent;
    }
    EXPECT_EQ(RequestsStartingWith("XS"), 2u);
    EXPECT_TRUE(boxes.Boxes().empty());  // nothing to take, nothing to ask
}

TEST_F(DeviceParameters, AnEmptyBufferSendsTheModelsTextAndAKeylessOneNothing)
{
    const std::string before = Saved();
    ASSERT_EQ(device.ExecuteCommand(cmdSendDevicePar, true, nullptr), comm::kOk);
    const std::string own = recorder.ReceivedFiles()[1];
    ASSERT_NE(own.find("[NetworkParameter]"), std::string::npos) << own;
    recorder.WithDevice([](sim::RecorderDevice& d) { d.StoreReceived(1, ""); });

    CGlbMem empty;
    EXPECT_EQ(device.ExecuteCommand(cmdSendDevicePar, true, &empty), comm::kOk);
    EXPECT_EQ(recorder.ReceivedFiles()[1], own);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(ActiveChannels(), kNewDeviceChannels);

    const size_t sends = RequestsStartingWith("XF");
    CGlbMem keyless;
    const std::string heads = "[NetworkParameter]\r\n;nothing\r\n\r\n[Common]\r\n";
    ASSERT_TRUE(keyless.AddTail(heads.data(), uint32_t(heads.size())));
    EXPECT_EQ(device.ExecuteCommand(cmdSendDevicePar, true, &keyless), kNoParameters);
    EXPECT_EQ(RequestsStartingWith("XF"), sends);  // refused before anything went out
    EXPECT_EQ(Saved(), before);
}

TEST_F(DeviceParameters, TheChannelsFollowATextTheModelTakes)
{
    ASSERT_EQ(ActiveChannels(), kNewDeviceChannels);
    // Only the network: every recording takes its default, which records nothing.
    CGlbMem text;
    const std::string network = "[NetworkParameter]\r\nType=3\r\n";
    ASSERT_TRUE(text.AddTail(network.data(), uint32_t(network.size())));
    EXPECT_EQ(device.ExecuteCommand(cmdSendDevicePar, true, &text), comm::kOk);
    EXPECT_EQ(ActiveChannels(), 0u);
    // And back: a new device's full text from the recorder.
    KorDevice fresh;
    ASSERT_TRUE(fresh.MakeASCIIParams(File("fresh.txt")));
    recorder.WithDevice([&](sim::RecorderDevice& d) {
        d.StoreReceived(1, plat::testing::TempDir::Read(File("fresh.txt")));
    });
    CGlbMem received;
    EXPECT_EQ(device.ExecuteCommand(cmdReceiveDevicePar, true, &received), comm::kOk);
    EXPECT_EQ(ActiveChannels(), kNewDeviceChannels);
}

}  // namespace
