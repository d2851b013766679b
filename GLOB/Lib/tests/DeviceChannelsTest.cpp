/*
 * Checks how a DeviceChannels object turns the recordings of a recorder into a list of active
 * channels and into groups, and how it spreads incoming records over them. Both collections are
 * made on the first request and kept until DeleteChannelList. A delivery takes record bytes
 * wrapped by SerialMemory, looks up the channel by id, stores value and time in it, and finally
 * calls the delivery end. The last test runs deliveries on one thread while another rebuilds the
 * lists.
 */
#include "Recorder.h"
#include "SerialMemory.h"

#include "Lib/connection/MeasValMem.h"
#include "Lib/device/DeviceChannels.h"
#include "PLATFORM/memory/MemoryBlock.h"
#include "VASKO32/channel/VkChnGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using devtest::SerialMemory;

using namespace korqdev;

// Records of 12 bytes as the serial link delivers them, at 2025-03-07 14:05:09 UTC.
const std::string kVoltageL1("\x90\x01\x00\x00\x80\x66\x43\x8D\x1D\xD2\x28\x23", 12);      // 400/0 230.5
// The length is given because the records contain zero bytes, at which a plain C string would end.
const std::string kNoSuchChannel("\x90\x01\x03\x00\x00\x67\x43\x8D\x1D\xD2\x28\x23", 12);  // 400/3
const std::string kEventVoltageL2("\x78\x05\x01\x00\x40\x34\x43\x8D\x1D\xD2\x22\x24", 12);  // 1400/1 180.25

// Gives the first match in list order, the same channel that a delivery picks when an id occurs
// twice, or null when there is none.
VkChannel* FindChannel(ChannelList& list, uint32_t id)
{
    const auto found = std::find_if(list.begin(), list.end(), [id](VkChannel* c) { return c->GetID() == id; });
    return found == list.end() ? nullptr : *found;
}

class DeviceChannelsTest : public ::testing::Test {
protected:
    // Must stand before channels, which is built from its root and is destroyed first.
    rectest::Recorder recorder;
    DeviceChannels channels{recorder.Root(), &rectest::MakeChannel};
};

TEST_F(DeviceChannelsTest, ANewDeviceHasTheActiveChannelsOfItsRecordings)
{
    EXPECT_EQ(channels.GetChnCount(), 0);
    // A multiset keeps duplicates, so a channel made twice would be noticed.
    std::multiset<uint32_t> expected;
    const auto add = [&](int32_t pnu, int32_t fromSub, int32_t toSub) {
        for (int32_t sub = fromSub; sub <= toSub; ++sub)
            expected.insert(ChannelId(pnu, sub));
    };
    // Ranges include both ends: 3 + 1 + 6 + 3 = 13 here, 3 * 40 = 120 harmonics and 3 + 1 + 1 + 3
    // = 8 events, together 141.
    add(400, 0, 2), add(410, 0, 0), add(420, 0, 5), add(430, 0, 2);
    add(500, 1, 40), add(501, 1, 40), add(502, 1, 40);
    add(1400, 0, 2), add(1402, 0, 0), add(1410, 0, 0), add(1430, 0, 2);

    ChannelList* list = channels.GetActiveChannelList();
    ASSERT_NE(list, nullptr);
    std::multiset<uint32_t> ids;
    for (VkChannel* channel : *list)
        ids.insert(channel->GetID());
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(channels.GetChnCount(), 141);
    EXPECT_EQ(channels.GetActiveChannelList(), list) << "made once";
}

TEST_F(DeviceChannelsTest, DeliversEachValueToTheFirstChannelOfItsAddress)
{
    // A reference to the object's own list, so the channel added below is part of what Deliver
    // searches.
    ChannelList& list = *channels.GetActiveChannelList();
    VkChannel* second = rectest::MakeChannel();
    second->SetID(0x01900000);
    list.push_back(second);  // a later channel of the same id gets nothing

    // The record without a channel stands in the middle to show that it is skipped and the one
    // after it still arrives.
    CSerialMeasValMem memory = SerialMemory(kVoltageL1 + kNoSuchChannel + kEventVoltageL2);
    channels.Deliver(memory, "COM 2 / 3", 1);

    VkChannel* voltage = FindChannel(list, 0x01900000);
    VkChannel* event = FindChannel(list, 0x05780001);
    ASSERT_TRUE(voltage && event);
    EXPECT_FLOAT_EQ(voltage->GetData().GetValue(), 230.5f);
    // 14:05:09 UTC on 2025-03-07 in seconds since 1970.
    EXPECT_EQ(voltage->GetData().GetTimestamp().GetStdTimeSec(), 1741356309u);
    EXPECT_FLOAT_EQ(event->GetData().GetValue(), 180.25f);
    EXPECT_EQ(event->GetData().GetTimestamp().GetStdTimeMSec(), 250);
    EXPECT_EQ(second->GetData().GetTimestamp().GetStdTimeSec(), 0u);
    // A time of 0 means that a channel never received a value.
    for (VkChannel* channel : list) {
        if (channel != voltage && channel != event) {
            EXPECT_EQ(channel->GetData().GetTimestamp().GetStdTimeSec(), 0u) << std::hex << channel->GetID();
        }
    }
}

// The end comes once per delivery, when every value of it is in its channel.
TEST_F(DeviceChannelsTest, TheDeliveryEndFollowsEachDelivery)
{
    ChannelList& list = *channels.GetActiveChannelList();
    VkChannel* voltage = FindChannel(list, 0x01900000);
    VkChannel* event = FindChannel(list, 0x05780001);
    ASSERT_TRUE(voltage && event);
    std::vector<std::pair<float, float>> seen;
    // Reads the channels from inside the callback: a single pair with both values proves one call,
    // made after the second record was stored.
    channels.SetDeliveryEnd([&] {
        seen.emplace_back(voltage->GetData().GetValue(), event->GetData().GetValue());
        return 0u;
    });
    CSerialMeasValMem first = SerialMemory(kVoltageL1 + kEventVoltageL2);
    channels.Deliver(first, "COM 2 / 3", 1);
    EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{{230.5f, 180.25f}}));

    // An empty function takes the callback off again, so the next delivery adds nothing to seen.
    channels.SetDeliveryEnd({});
    CSerialMeasValMem second = SerialMemory(kVoltageL1);
    channels.Deliver(second, "COM 2 / 3", 2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DeviceChannelsTest, GroupsAreMadeAgainAfterTheChannelsWereDeleted)
{
    DeviceChannels::GroupMap* groups = channels.GetChannelList();
    ASSERT_FALSE(groups->empty());
    size_t grouped = 0;
    for (const auto& [key, group] : *groups) {
        ASSERT_NE(group->GetFirstChn(), nullptr);
        EXPECT_EQ(group->GetID(), group->GetFirstChn()->GetID());
        ++grouped;
    }
    // Fewer groups than channels means that some groups hold several.
    EXPECT_LT(grouped, 141u);
    EXPECT_EQ(channels.GetChannelList(), groups) << "made once";

    channels.DeleteChannelList();
    EXPECT_EQ(channels.GetChnCount(), 0);
    // The old channels are gone, so the groups have to be fetched anew, and each must start with a
    // channel of the new list.
    DeviceChannels::GroupMap* again = channels.GetChannelList();
    EXPECT_EQ(again->size(), grouped);
    ChannelList& list = *channels.GetActiveChannelList();
    for (const auto& [key, group] : *again)
        EXPECT_NE(std::find(list.begin(), list.end(), group->GetFirstChn()), list.end()) << "a deleted channel";
}

// Deliveries run on a communication thread while the user rebuilds the lists.
TEST_F(DeviceChannelsTest, ListsChangeSafelyWhileValuesArrive)
{
    // Makes the channels before the thread starts, so its first delivery already has a target.
    channels.GetActiveChannelList();
    std::atomic<bool> stop{false};
    std::atomic<int> deliveries{0};
    std::thread transfer([&] {
        while (!stop) {
            CSerialMeasValMem memory = SerialMemory(kVoltageL1 + kEventVoltageL2);
            channels.Deliver(memory, "COM 2 / 3", 1);
            ++deliveries;
        }
    });
    // Runs at least 20 rebuilds and goes on until 20 deliveries have been made, so that the two
    // really overlap. The upper limit ends the loop if the thread makes no progress.
    for (int i = 0; (i < 20 || deliveries < 20) && i < 100000; ++i) {
        channels.DeleteChannelList();
        ASSERT_FALSE(channels.GetChannelList()->empty());
    }
    stop = true;
    transfer.join();
    EXPECT_EQ(channels.GetChnCount(), 141);
}

}  // namespace
