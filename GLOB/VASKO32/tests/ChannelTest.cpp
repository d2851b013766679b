/*
 * Checks measuring channels: how they store and report values, what they log about irregular
 * timestamps, and how ids become value types and link ids. A value enters through SetData, is
 * stored, and is then announced by the channel's update sender to receivers and evaluators, which
 * the recorders here stand for. Timeline tests read the log file, so their expected texts must
 * match it to the character. Groups take their properties from their first channel and link a
 * whole set of channels to one evaluator.
 */
#include "VASKO32/channel/LinkId.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/update/RbUpdateEvaluator.h"
#include "VASKO32/update/RbUpdateReceiver.h"
#include "VASKO32/update/RbUpdateSender.h"

#include "LogToTempFile.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kVoltage = 6011;  // "Spannung"

uint32_t Id(uint32_t type, uint32_t index)
{
    // The type fills the upper 16 bits and the index the lower 16: type 400 with index 1 gives
    // 0x01900001. An index above 65535 would spill into the type.
    return (type << 16) | index;
}

VkTime At(uint8_t second)
{
    // Times differ in the seconds alone, so the distance of two values can be read from the
    // arguments.
    return VkTime(2001, 10, 15, 10, 0, second, 0);
}

// The values each report makes visible through GetData().
class ValueReceiver : public RbUpdateReceiver {
public:
    explicit ValueReceiver(VkChannel& channel)
        : RbUpdateReceiver(channel.GetUpdSnd(), 0), m_channel(channel)
    {
    }
    void OnUpdateReceived(int code) override
    {
        codes.push_back(code);
        // Reads the channel during the report. The right second appears here only if the value was
        // stored before the receivers were told.
        seconds.push_back(m_channel.GetData().GetTimestamp().GetSec());
    }
    std::vector<int> codes;
    std::vector<int> seconds;

private:
    VkChannel& m_channel;
};

struct LinkUpdate {
    int linkId;
    CObject* master;
    int code;
    // Compares the master by address, so a match means the very same channel object.
    bool operator==(const LinkUpdate&) const = default;
};

class LinkRecorder : public RbUpdateEvaluator {
public:
    std::vector<LinkUpdate> updates;

private:
    void OnUpdateReceived(int linkId, CObject* master, int code) override
    {
        updates.push_back({linkId, master, code});
    }
};

class ChannelTest : public LogToTempFileTest {
protected:
    std::vector<std::string> UnexpectedLines() const
    {
        std::vector<std::string> lines;
        std::istringstream log(LogText());
        // getline cuts at the line feed and leaves the carriage return, which is why the expected
        // lines end in \"\\r\".
        for (std::string line; std::getline(log, line);)
            if (line.find("Unexpected") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(ChannelTest, TimelineLogsGapsAndStepsBackAndReportsEveryValue)
{
    VkChannel channel(new VkQuantity(kVoltage, 0), VkRange(0, 400));
    channel.SetID(Id(400, 0));
    ValueReceiver receiver(channel);

    // The step from 0 to 1 sets the expected interval of 1 s. Then 2 fits, 5 leaves a gap, and 4
    // is logged twice: it is neither 1 s after 5 nor later than it.
    for (uint8_t second : {0, 1, 2, 5, 4})
        channel.SetData(VkValue(230.0f + second, At(second)));

    EXPECT_EQ(UnexpectedLines(),
              (std::vector<std::string>{
                  "Unexpected MeasValue (Missing values / timestamps) before 2001 10 15 10:00:05\r",
                  "Unexpected MeasValue (Missing values / timestamps) before 2001 10 15 10:00:04\r",
                  "Unexpected MeasValue (Timestamp out of order) with 2001 10 15 10:00:04\r"}));
    // Irregular values are logged but not dropped: five values give five reports.
    EXPECT_EQ(receiver.codes, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(receiver.seconds, (std::vector<int>{0, 1, 2, 5, 4}));
    EXPECT_FLOAT_EQ(channel.GetData().GetValue(), 234.0f);
}

TEST_F(ChannelTest, IntervalLearningCases)
{
    const std::string gapAt3 =
        "Unexpected MeasValue (Missing values / timestamps) before 2001 10 15 10:00:03\r";
    const std::string gapAt9 =
        "Unexpected MeasValue (Missing values / timestamps) before 2001 10 15 10:00:09\r";
    const std::string backAt1 =
        "Unexpected MeasValue (Timestamp out of order) with 2001 10 15 10:00:01\r";
    const std::string backAt3 =
        "Unexpected MeasValue (Timestamp out of order) with 2001 10 15 10:00:03\r";
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> seconds;
        std::vector<std::string> lines;
    };
    // In the first row the jump from 1 to 5 is not logged, as no interval was learned. In the
    // second, 0 to 0 teaches nothing, 0 to 1 teaches 1 s, and 3 is then a gap.
    const Case cases[] = {
        {"variant types never learn", 1400, {0, 1, 5, 3}, {backAt3}},
        {"equal first stamps stay unlearned", 400, {0, 0, 1, 3}, {gapAt3}},
        // A step back teaches nothing; the later step of 1 s does.
        {"backward second value", 400, {5, 1, 2, 3, 9}, {backAt1, gapAt9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the lines of the earlier cases would be counted again.
        ClearLog();
        VkChannel channel(nullptr, VkRange());
        channel.SetID(Id(c.type, 2));
        for (uint8_t second : c.seconds)
            channel.SetData(VkValue(1.0f, At(second)));
        EXPECT_EQ(UnexpectedLines(), c.lines);
    }
}

TEST_F(ChannelTest, SetDataByIdStoresOnlyItsOwnId)
{
    VkChannel channel(nullptr, VkRange());
    // The receiver is linked before the channel has its id; the link depends on the sender, not on
    // the id.
    ValueReceiver receiver(channel);
    EXPECT_EQ(channel.GetID(), 0u);
    EXPECT_EQ(channel.GetAverageTime(), 0);
    channel.SetID(Id(401, 1));

    // The index differs (2 instead of 1), so the result is 0, the stored value stays and nothing
    // is reported.
    EXPECT_EQ(channel.SetDataById(Id(401, 2), VkValue(7.0f, At(1))), 0);
    EXPECT_FLOAT_EQ(channel.GetData().GetValue(), 0.0f);
    EXPECT_TRUE(receiver.codes.empty());

    EXPECT_EQ(channel.SetDataById(Id(401, 1), VkValue(7.0f, At(1))), 1);
    EXPECT_FLOAT_EQ(channel.GetData().GetValue(), 7.0f);
    EXPECT_EQ(receiver.codes, (std::vector<int>{1}));
}

TEST(ChannelValueTypeTest, ByTypeCode)
{
    // 439, 443 and 499 lie just outside the special ranges and give the plain type 1. Adding 1000
    // to a type does not change the result: 441 and 1441 both give 5.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {441, 5}, {1441, 5}, {440, 5}, {442, 5}, {439, 1}, {443, 1},
        {505, 3}, {1505, 3}, {500, 3}, {499, 1}, {400, 1}, {1000, 1},
    };
    for (const auto& [type, expected] : cases) {
        VkChannel channel(nullptr, VkRange());
        channel.SetID(Id(type, 3));
        EXPECT_EQ(channel.GetValueType(), expected) << type;
    }
}

TEST(LinkIdTest, PackedIdsAndLinkIds)
{
    struct Case {
        uint32_t type, index, packed, linkId;
    };
    // Packing loses information: 999, 1000 and 1999 with index 7 leave no trace of the index, and
    // the first two both become 0.
    const Case cases[] = {
        {403, 6, 0x42000024, 1},     {501, 45, 0xE8040014, 164}, {1400, 1, 0x22000011, 0},
        {420, 4, 0x86000010, 0},     {500, 40, 0xE8280000, 40},  {420, 2, 0x7E000020, 0},
        {402, 5, 0x34000008, 2},     {442, 9, 0xAC000000, 0},    {1512, 0, 0xFC000021, 0},
        {999, 7, 0x00000000, 0},     {1000, 7, 0x00000000, 0},   {1999, 7, 0x00000001, 0},
    };
    for (const Case& c : cases) {
        // GetLinkID expects the packed form, so an id has to go through fnReMapID first.
        const uint32_t packed = fnReMapID(Id(c.type, c.index));
        EXPECT_EQ(packed, c.packed) << c.type << "/" << c.index;
        EXPECT_EQ(VkChannel::GetLinkID(packed), c.linkId) << c.type << "/" << c.index;
    }
}

TEST_F(ChannelTest, EvaluatorHearsEachChannelUnderItsLinkId)
{
    VkChannel a(nullptr, VkRange()), b(nullptr, VkRange());
    LinkRecorder evaluator;
    evaluator.CreateUpdateLink(7, a.GetUpdSnd());
    evaluator.CreateUpdateLink(9, b.GetUpdSnd());
    a.SetData(VkValue(1.0f, At(0)));
    b.SetData(VkValue(2.0f, At(0)));
    // The evaluator gets the channel as master although the link was made with its sender, and the
    // link id tells the two sources apart.
    EXPECT_EQ(evaluator.updates, (std::vector<LinkUpdate>{{7, &a, 1}, {9, &b, 1}}));
}

TEST_F(ChannelTest, GroupTakesItsFirstChannelsPropertiesAndDescription)
{
    const VkQuantity voltage(kVoltage, 1);
    VkChnGroup group(&voltage, VkRange(0, 1));
    ASSERT_NE(group.GetQuantity(), nullptr);
    // The group keeps its own copy of the quantity, so the addresses differ while the properties
    // agree.
    EXPECT_NE(group.GetQuantity(), &voltage);
    EXPECT_EQ(group.GetQuantity()->IsPowerFactor(), 1);
    EXPECT_EQ(group.GetFirstChn(), nullptr);
    EXPECT_EQ(group.GetID(), 0u);
    // Placeholder while the group has no channel; it also ends up in the description.
    EXPECT_EQ(group.GetExtraQuantity(), "???");
    EXPECT_EQ(group.GetValueType(), 0u);
    EXPECT_EQ(group.Description(), "Spannung ???");

    struct Case {
        uint32_t firstId;
        const char* description;
    };
    const Case cases[] = {
        {Id(400, 1), "Spannung L1-N"},  // no sub-index: the extra quantity
        {Id(501, 45), "Spannung "},     // harmonic order in the link id
    };
    for (const Case& c : cases) {
        // The two ranges differ, so the result shows which channel the group follows: -5 .. 5 from
        // the first, neither 0 .. 9 nor the group's own 0 .. 1.
        VkChannel first(nullptr, VkRange(-5, 5)), second(nullptr, VkRange(0, 9));
        first.SetID(c.firstId);
        first.SetExtraQuantity("L1-N");
        VkChnGroup chosen(&voltage, VkRange(0, 1));
        chosen.AddChn(&first);
        chosen.AddChn(&second);
        EXPECT_EQ(chosen.GetFirstChn(), &first);
        EXPECT_EQ(chosen.GetRange(), VkRange(-5, 5));
        EXPECT_EQ(chosen.GetID(), c.firstId);
        EXPECT_EQ(chosen.GetExtraQuantity(), "L1-N");
        EXPECT_EQ(chosen.Description(), c.description);
    }
}

TEST_F(ChannelTest, AddAllSenderLinksEveryChannel)
{
    const VkQuantity voltage(kVoltage, 0);
    VkChannel h45(nullptr, VkRange()), phase(nullptr, VkRange());
    h45.SetID(Id(501, 45));
    phase.SetID(Id(403, 6));
    VkChnGroup group(&voltage, VkRange());
    group.AddChn(&h45);
    group.AddChn(&phase);
    LinkRecorder evaluator;
    group.AddAllSender(&evaluator);

    phase.SetData(VkValue(1.0f, At(0)));
    h45.SetData(VkValue(1.0f, At(0)));
    // The link ids come from the channel ids: 403/6 gives 1 and 501/45 gives 164, as in the table
    // of LinkIdTest. The order follows the SetData calls, not the order in the group.
    EXPECT_EQ(evaluator.updates, (std::vector<LinkUpdate>{{1, &phase, 1}, {164, &h45, 1}}));

    char expected[160];
    // The log lists the senders in the order they were added, h45 first, each as its address in
    // hex and its link id. The addresses change from run to run, so the text is built here.
    std::snprintf(expected, sizeof expected,
                  "Add Sender of Spannung \r\n%" PRIxPTR ",164,%" PRIxPTR ",1,\r\n",
                  reinterpret_cast<uintptr_t>(h45.GetUpdSnd()),
                  reinterpret_cast<uintptr_t>(phase.GetUpdSnd()));
    // Each link logs its registration in the middle of the line.
    const std::regex registration("Add Receiver: [0-9a-f]+ in Sender [0-9a-f]+\r\n");
    EXPECT_EQ(std::regex_replace(LogText(), registration, ""), expected);
}

}  // namespace
