// Measured values reported by a device's connection on a worker thread land
// in the device's channels, and in "Values.log" when logging is on.

#include "DeviceFixture.h"

#include "Lib/device/ValueLog.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedCurrentFolder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/channel/VkChnGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

using namespace devicetest;
using plat::testing::ScopedEnv;
using plat::testing::TempDir;

// A channel id holds the parameter number in its high word and the sub-index in the low one:
// 0x0190 is 400 and 0x0578 is 1400, so these are 400/0 and 1400/1, as the log columns show them.
constexpr uint32_t kVoltageId = 0x01900000;
constexpr uint32_t kEventId = 0x05780001;

class KorDeviceDeliveryTest : public plat::testing::TempDirTest {
protected:
    // The members are built before this body runs, so TZ is already set when tzset reads it. The
    // logging switch is remembered once read, so it is forgotten here to let each test read its
    // own.
    KorDeviceDeliveryTest()
    {
        tzset();
        plat::SetProfileKey("Zeb", "KorDeviceDeliveryTest");
        korqdev::detail::ForgetValueLoggingSwitch();
    }
    // The zone has to go before tzset, or the C library would keep Berlin for the tests that
    // follow. The switch is forgotten again so that a value read here does not reach them.
    ~KorDeviceDeliveryTest() override
    {
        korqdev::detail::ForgetValueLoggingSwitch();
        plat::SetProfileKey("", "");
        zone.reset();
        tzset();
    }

    // The connection's report, on a thread of its own as a transfer makes it.
    void Report(const std::string& records)
    {
        // Joined at once, so the values have been delivered when Report returns and the checks
        // need no waiting.
        std::thread([&] { records_.Records().Collect(records); }).join();
    }

    // Zero for a channel that has not received a value.
    static uint32_t Stamp(VkChannel* channel) { return channel->GetData().GetTimestamp().GetStdTimeSec(); }

    devicetest::ConnectionManagerEnd managerEnd;
    // Held by pointer so the destructor can end it early; a plain member would outlive the
    // destructor's body.
    std::unique_ptr<ScopedEnv> zone = std::make_unique<ScopedEnv>("TZ", "Europe/Berlin");
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    TestDevice device;
    // Has to stay below device, since members are initialized in the order of declaration.
    RecordCfg& records_ = device.UseRecords();
};

TEST_F(KorDeviceDeliveryTest, EachValueGoesToTheFirstChannelOfItsId)
{
    // The start attaches the receiver; reports made before it would not reach the channels.
    ASSERT_EQ(device.StartDataTransfer(), 0u);
    // A second channel with the id of an existing one, placed at the end of the list, so the
    // search meets the original first.
    VkChannel* twin = KorDevice::NewChannel();
    twin->SetID(kVoltageId);
    device.GetActiveChannelList()->push_back(twin);  // the device owns it now

    Report(kVoltageL1 + kNoSuchChannel + kEventVoltageL2);

    VkChannel* voltage = ChannelOf(device, kVoltageId);
    VkChannel* event = ChannelOf(device, kEventId);
    ASSERT_TRUE(voltage && event);
    EXPECT_FLOAT_EQ(voltage->GetData().GetValue(), 230.5f);
    EXPECT_EQ(Stamp(voltage), 1741356309u);
    EXPECT_FLOAT_EQ(event->GetData().GetValue(), 180.25f);
    EXPECT_EQ(event->GetData().GetTimestamp().GetStdTimeMSec(), 250);
    int filled = 0;
    for (VkChannel* channel : *device.GetActiveChannelList())
        filled += Stamp(channel) != 0;
    EXPECT_EQ(filled, 2) << "the record of 400/3 is dropped, the twin gets nothing";
}

// The connection's own code comes back unchanged from start and stop, and a report after the
// failed start leaves the channel untouched.
TEST_F(KorDeviceDeliveryTest, AFailedStartAttachesNoReceiver)
{
    records_.startResult = 0x10005;
    records_.stopResult = 0x10007;
    EXPECT_EQ(device.StartDataTransfer(), 0x10005u);
    Report(kVoltageL1);
    EXPECT_EQ(Stamp(ChannelOf(device, kVoltageId)), 0u);
    EXPECT_EQ(device.StopDataTransfer(), 0x10007u);
}

TEST_F(KorDeviceDeliveryTest, WithoutConfigurationOrConnectionNothingIsDelivered)
{
    records_.withoutConnection = true;
    device.SetValues();
    EXPECT_EQ(Stamp(ChannelOf(device, kVoltageId)), 0u);

    // Without a configuration each command returns the same code, 0x4000A, and the final SetValues
    // has to return without doing anything.
    device.TakeConfiguration(nullptr);
    EXPECT_EQ(device.StartDataTransfer(), 0x4000Au);
    EXPECT_EQ(device.StopDataTransfer(), 0x4000Au);
    EXPECT_EQ(device.ExecuteCommand(cmdOpen, true, nullptr), 0x4000Au);
    EXPECT_EQ(device.GetDescription(), "KORVEN Q wo ConnectionCfg");
    EXPECT_EQ(device.GetConnection(), nullptr);
    device.SetValues();
}

TEST_F(KorDeviceDeliveryTest, LoggedValuesFollowTheSwitchReadOnce)
{
    // The log goes to the current folder, so that is moved into the temporary one.
    const plat::testing::ScopedCurrentFolder here(tmp.Path());
    ASSERT_TRUE(plat::WriteProfileInt("Settings", "ValueLogging", 1));
    ASSERT_EQ(device.StartDataTransfer(), 0u);
    Report(kVoltageL1);
    // Turned off after the first delivery, yet the second one is still logged, because the switch
    // was read once and kept.
    ASSERT_TRUE(plat::WriteProfileInt("Settings", "ValueLogging", 0));
    Report(kEventVoltageL2);

    const std::string log = TempDir::Read(tmp.File("Values.log"));
    const std::string header = "Address   \tPNU       \tSubIndex  \tRequestNr \tValue     \tTime      \r\n";
    ASSERT_TRUE(log.starts_with(header)) << log;
    // The request number counts the deliveries of the process: 1 in a process of its own.
    const std::string first = "COM 2 / 3\t400\t0\t";
    ASSERT_EQ(log.compare(header.size(), first.size(), first), 0) << log;
    // Parsing starts right behind the known columns and stops at the next tab, so it yields just
    // the request number.
    const uint32_t request = std::stoul(log.substr(header.size() + first.size()));
    const std::string n = std::to_string(request);
    // Both records carry the same second; the last column holds the milliseconds, 0 and 250.
    EXPECT_EQ(log, header + first + n + "\t230.500000\t07.03.2025 15:05:09\t1741356309\t0\r\n" +
                       "COM 2 / 3\t1400\t1\t" + std::to_string(request + 1) +
                       "\t180.250000\t07.03.2025 15:05:09\t1741356309\t250\r\n");
}

// The user rebuilds the lists while a transfer delivers: clean under the sanitizers.
TEST_F(KorDeviceDeliveryTest, ListsChangeSafelyWhileATransferDelivers)
{
    ASSERT_EQ(device.StartDataTransfer(), 0u);
    std::atomic<bool> stop{false};
    std::atomic<int> deliveries{0};
    std::thread transfer([&] {
        while (!stop) {
            records_.Records().Collect(kVoltageL1 + kEventVoltageL2);
            ++deliveries;
        }
    });
    // Runs at least 20 rounds and goes on until 20 deliveries have overlapped with them. The upper
    // bound ends the loop if the transfer thread makes no progress.
    for (int i = 0; (i < 20 || deliveries < 20) && i < 100000; ++i) {
        // Deleting drops the lists and the next demand builds them anew, so deliveries meet them
        // in both states.
        device.DeleteChannelList();
        for (const auto& [key, group] : *device.GetChannelList())
            ASSERT_NE(group->GetFirstChn(), nullptr);
    }
    // The thread uses locals by reference, so it is stopped and joined before the checks and
    // before those go out of scope.
    stop = true;
    transfer.join();
    EXPECT_GE(deliveries, 20);
    EXPECT_EQ(device.GetChnCount(), 141);
}

}  // namespace
