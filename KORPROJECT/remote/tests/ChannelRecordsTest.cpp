// Channel records of 512 and their key texts, from the program's result values.

#include "KORPROJECT/remote/ChannelRecords.h"
#include "KORPROJECT/results/RegisterResultValues.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/result/VkResultValue.h"
#include "WVS/memory/GlbMem.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

using namespace remote;
using namespace remotetest;

namespace {

// The registry of result values outlives a single test, so the fixture fills it for each one and
// empties it afterwards.
class ChannelRecordsTest : public ::testing::Test {
protected:
    ChannelRecordsTest() { RegisterResultValueSequences(); }
    ~ChannelRecordsTest() override { VkResultValue::UnregisterAll(); }
};

TEST_F(ChannelRecordsTest, TextsRangeAndUnit)
{
    // For the id with 1000 in its upper 16 bits, the texts shrink to a blank plus the extra
    // quantity, the key to "_DIST" and the unit to nothing.
    const struct {
        uint32_t id;
        const char* extra;
        const char* longText;
        const char* shortText;  // harmonics without a blank
        const char* key;
        const char* unit;
    } cases[] = {
        {400u << 16, "L1", "Spannung L1", "U L1", "VOLTAGE_L1_CONT", "V"},
        {500u << 16 | 5, "5", "Harmonische U 5", "HU5", "HARMONICU_5_L1_CONT", "%"},
        {1000u << 16 | 1, "x", " x", " x", "_DIST", ""},  // no registered class
    };
    for (const auto& c : cases) {
        VkChannel channel(nullptr, VkRange(-1.5, 300.25));
        channel.SetID(c.id);
        channel.SetExtraQuantity(c.extra);
        CGlbMem reply;
        ASSERT_TRUE(AppendChannelRecord(reply, channel));
        const Bytes record = Of(reply);
        ASSERT_EQ(record.size(), kChannelRecordSize);
        // The offsets add up from the field widths: 4 + 32 + 9 + 64 = 109, then two 4-byte floats,
        // then 16 bytes of unit up to 133.
        EXPECT_EQ(U32At(record, 0), c.id);
        EXPECT_EQ(TextAt(record, 4, 32), c.longText) << c.id;
        EXPECT_EQ(TextAt(record, 36, 9), c.shortText) << c.id;
        EXPECT_EQ(TextAt(record, 45, 64), c.key) << c.id;
        // Both limits are exact in a float, so plain equality works here.
        EXPECT_EQ(std::bit_cast<float>(U32At(record, 109)), -1.5f);
        EXPECT_EQ(std::bit_cast<float>(U32At(record, 113)), 300.25f);
        EXPECT_EQ(TextAt(record, 117, 16), c.unit) << c.id;
    }
    // A size of 8 yields seven characters of the key, which leaves one for a terminating zero.
    EXPECT_EQ(MakeChannelKeyName(8, 500u << 16 | 5), "HARMONI");
}

}  // namespace
