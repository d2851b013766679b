/*
 * Checks the continuous recording components of a recorder in both directions: from their stored
 * modes to text keys, measuring channels and print lines, and from keys or a parameter file back
 * into storage. Most tests are tables in which a row sets the network and the storage of a new
 * recorder and then compares the results. The network storage matters throughout, because it
 * decides which phases exist, how they are named and how wide the channel ranges are.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/quantity/VkQuantity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

// A copy of the channel properties under test, so that they can be compared after the channels
// themselves have gone.
struct ChannelView {
    uint32_t id;
    std::string extra;
    double min, max;
    int32_t averageTime;
};

// Keeps the order in which the component adds its channels; the tables below rely on it.
std::vector<ChannelView> ChannelsOf(KorContinuousRecording& component)
{
    rectest::Channels channels;
    component.GetActiveChannelList(&channels.list, rectest::MakeChannel);
    std::vector<ChannelView> views;
    for (VkChannel* channel : channels.list)
        views.push_back({channel->GetID(), channel->GetExtraQuantity(), channel->GetRange().Min(),
                         channel->GetRange().Max(), channel->GetAverageTime()});
    return views;
}

class ContinuousRecordingTest : public plat::testing::TempDirTest {
protected:
    // Writes to a new file on each call, text1.txt, text2.txt and so on, so keys left by an
    // earlier call cannot turn up in the result.
    Lines Keys(KorContinuousRecording& component)
    {
        const std::string text = tmp.File("text" + std::to_string(++m_files) + ".txt");
        component.MakeASCIIParams(text);
        return rectest::SectionLines(text, "ContinuousRecording");
    }

    rectest::Recorder recorder;

private:
    int m_files = 0;
};

TEST_F(ContinuousRecordingTest, KeysChannelsAndPrintLinesByNetwork)
{
    struct Case {
        uint32_t name;
        int32_t netMode;
        // 0 is off, 1 is on and 2 is on with minimum and maximum. The meaning of an entry depends
        // on the quantity: in net 1 the first three voltage entries are L12, L23 and L31, while
        // symmetry uses the first for voltage and the second for current. Entries that a quantity
        // does not have are ignored, as the fourth one of the first row shows.
        std::array<int32_t, 4> modes;
        Lines keys;
        std::vector<ChannelView> channels;
        Lines printed;  // after the name and the averaging time
        // Selects the nominal frequency: 1 gives the range around 50 Hz, 2 the range around 60 Hz.
        int32_t frequency = 1;
    };
    // Channels count in milliseconds and the keys in seconds, so this is the same time as
    // UTime=600.
    const int32_t t10min = 600000;
    // An id holds the quantity's number in the upper 16 bits and the channel's own number in the
    // lower. An entry with mode 2 makes two more channels, set apart by the number of entries:
    // voltage L31 gives 2, 5 and 8, the power sum 3, 7 and 11. These follow after all the plain
    // channels, which is why 411/0 stands before 410/1. In net 1 current loses L2, and its SUM is
    // written as a key but has neither channel nor print line.
    const Case cases[] = {
        {kStrVoltage,
         3,
         {1, 1, 1, 2},
         {"U=L1,L2,L3", "UMinMaxL1=0", "UMinMaxL2=0", "UMinMaxL3=0", "UTime=600"},
         {{400u << 16 | 0, "L1-N", 0, 280, t10min},
          {400u << 16 | 1, "L2-N", 0, 280, t10min},
          {400u << 16 | 2, "L3-N", 0, 280, t10min}},
         {"    L1N\t:\tEin", "    L2N\t:\tEin", "    L3N\t:\tEin"}},
        {kStrVoltage,
         1,
         {1, 0, 2, 0},
         {"U=L12,L31", "UMinMaxL12=0", "UMinMaxL31=1", "UTime=600"},
         {{400u << 16 | 0, "L12", 0, 480, t10min},
          {400u << 16 | 2, "L31", 0, 480, t10min},
          {400u << 16 | 5, "L31", 0, 480, t10min},
          {400u << 16 | 8, "L31", 0, 480, t10min}},
         {"    L12\t:\tEin", "    L23\t:\tAus", "    L31\t:\tEin mit MIN/MAX-Werten"}},
        {kStrCurrent,
         1,
         {1, 1, 1, 1},
         {"I=L1,L3,SUM", "IMinMaxL1=0", "IMinMaxL3=0", "IMinMaxSUM=0", "ITime=600"},
         {{401u << 16 | 0, "L1", 0, 6, t10min}, {401u << 16 | 2, "L3", 0, 6, t10min}},
         {"    L1\t:\tEin", "    L3\t:\tEin"}},
        // Power ranges take the transformer ratios even when no transformer is on: 100 and 1000.
        {kStrActivePower,
         1,
         {2, 2, 2, 2},
         {"P=SUM", "PMinMaxSUM=1", "PTime=600"},
         {{403u << 16 | 3, "SUM", -1e8, 1e8, t10min},
          {403u << 16 | 7, "SUM", -1e8, 1e8, t10min},
          {403u << 16 | 11, "SUM", -1e8, 1e8, t10min}},
         {"    SUM\t:\tEin mit MIN/MAX-Werten"}},
        {kStrFrequency,
         0,
         {2, 0, 0, 0},
         {"f=ON", "fMinMaxON=1", "fTime=600"},
         {{402u << 16 | 0, "", 49.9, 50.1, t10min},
          {402u << 16 | 1, "", 49.9, 50.1, t10min},
          {402u << 16 | 2, "", 49.9, 50.1, t10min}},
         {"    f\t:\tEin mit MIN/MAX-Werten"}},
        {kStrSymmetry,
         3,
         {2, 1, 0, 0},
         {"SYMU=ON", "SYMUMinMaxON=1", "SYMUTime=600", "SYMI=ON", "SYMIMinMaxON=0", "SYMITime=600"},
         {{410u << 16 | 0, "U", 0, 10, t10min},
          {411u << 16 | 0, "I", 0, 10, t10min},
          {410u << 16 | 1, "U", 0, 10, t10min},
          {410u << 16 | 2, "U", 0, 10, t10min}},
         {"    Symmetrie Spannung\t:\tEin mit MIN/MAX-Werten", "    Symmetrie Strom\t:\tEin"}},
        {kStrFrequency,
         3,
         {1, 0, 0, 0},
         {"f=ON", "fMinMaxON=0", "fTime=600"},
         {{402u << 16 | 0, "", 59.9, 60.1, t10min}},
         {"    f\t:\tEin"},
         2},
        // Symmetry is not sent outside four-wire networks, but its channels exist.
        {kStrSymmetry,
         1,
         {1, 0, 0, 0},
         {},
         {{410u << 16 | 0, "U", 0, 10, t10min}},
         {"    Symmetrie Spannung\t:\tEin", "    Symmetrie Strom\t:\tAus"}},
        {kStrFlickerLong,
         3,
         {1, 0, 1, 1},
         {"FL=L1,L3", "FLTime=7200"},
         {{420u << 16 | 3, "L1", 0, 10, 7200000}, {420u << 16 | 5, "L3", 0, 10, 7200000}},
         {"    L1N\t:\tEin", "    L2N\t:\tAus", "    L3N\t:\tEin"}},
    };
    for (const Case& c : cases) {
        // A recorder of its own for each row keeps the network and modes of one row out of the
        // next.
        rectest::Recorder device;
        device.SetNetwork(c.netMode, c.frequency);
        KorContinuousRecording& component = device.Continuous(c.name);
        component.Storage().RecordingMode = c.modes;
        const std::string label = component.GetName() + " net " + std::to_string(c.netMode);
        EXPECT_EQ(Keys(component), c.keys) << label;
        const std::vector<ChannelView> channels = ChannelsOf(component);
        // The loop indexes both lists with the same i, so a different size has to end the test
        // here.
        ASSERT_EQ(channels.size(), c.channels.size()) << label;
        for (size_t i = 0; i < channels.size(); ++i) {
            EXPECT_EQ(channels[i].id, c.channels[i].id) << label << " " << i;
            EXPECT_EQ(channels[i].extra, c.channels[i].extra) << label << " " << i;
            // The tolerance serves fractions such as 49.9. At 1e8 neighbouring doubles lie further
            // apart than 1e-9, so there it means equality.
            EXPECT_NEAR(channels[i].min, c.channels[i].min, 1e-9) << label << " " << i;
            EXPECT_NEAR(channels[i].max, c.channels[i].max, 1e-9) << label << " " << i;
            EXPECT_EQ(channels[i].averageTime, c.channels[i].averageTime) << label << " " << i;
        }
        Lines printed = rectest::PrintLinesOf(component);
        // Long flicker prints no averaging time, so only its name is skipped.
        const size_t head = c.name == kStrFlickerLong ? 1 : 2;
        ASSERT_GE(printed.size(), head) << label;
        EXPECT_EQ(Lines(printed.begin() + head, printed.end()), c.printed) << label;
    }
}

TEST_F(ContinuousRecordingTest, ReadingTheKeysBack)
{
    struct Case {
        uint32_t name;
        std::vector<std::pair<const char*, const char*>> keys;
        std::array<int32_t, 4> modes;
        // Row of the averaging time: 15 is 1 s, 19 is 10 s, 22 is 60 s and 26 is 600 s. A time
        // that has no row, such as 45 s, ends at 26.
        int32_t timebase;
    };
    // In the first row L12 has no min/max key and gets 1, L31 has one and gets 2, L23 is not
    // listed and gets 0, and XY is skipped as unknown. The min/max value is read differently by
    // quantity: 2 does not count for voltage, 5 does for symmetry, and flicker has no min/max at
    // all. ON must be in capitals: with "on" the voltage symmetry stays off and its time of 60 s
    // is not used either.
    const Case cases[] = {
        {kStrVoltage,
         {{"U", "L12,L31,XY,L4,SUM"}, {"UMinMaxL31", "1"}, {"UTime", "10"}},
         {1, 0, 2, 1},
         19},
        {kStrVoltage,
         {{"U", "L1"}, {"UMinMaxL1", "2"}},
         {1, 0, 0, 0},
         15},  // a missing time counts as 1 s
        {kStrVoltage, {{"U", "L1"}, {"UTime", "0"}}, {1, 0, 0, 0}, 26},  // 0 s: no row
        {kStrVoltage, {{"U", "L1"}, {"UTime", "45"}}, {1, 0, 0, 0}, 26},
        {kStrFlickerShort,
         {{"FS", "L1"}, {"FSMinMaxL1", "1"}, {"FSTime", "600"}},
         {1, 0, 0, 0},
         26},
        {kStrSymmetry,
         {{"SYMU", "ON"}, {"SYMUMinMaxON", "5"}, {"SYMUTime", "60"}},
         {2, 0, 0, 0},
         22},
        {kStrSymmetry, {{"SYMU", "on"}, {"SYMUTime", "60"}, {"SYMI", "ON"}}, {0, 1, 0, 0}, 15},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        // c refers into the array, so the difference of the addresses is the row number and each
        // row gets its own file.
        const std::string text = tmp.File("read" + std::to_string(&c - cases) + ".txt");
        for (const auto& [key, value] : c.keys)
            ASSERT_TRUE(plat::WritePrivateProfileString("ContinuousRecording", key, value, text));
        KorContinuousRecording& component = device.Continuous(c.name);
        component.ReadASCIIParams(text);
        EXPECT_EQ(component.Storage().RecordingMode, c.modes) << c.keys[0].second;
        EXPECT_EQ(component.Storage().Timebase, c.timebase) << c.keys[0].second;
    }
}

TEST_F(ContinuousRecordingTest, HarmonicSetsChannelsAndPrintLines)
{
    KorContinuousRecording& component = recorder.Continuous(kStrHarmonicVoltage);
    const std::string text = tmp.File("set.txt");
    ASSERT_TRUE(plat::WritePrivateProfileString("ContinuousRecording", "HU", "L1", text));
    // A 0 ends the list, so the 5 behind it is not taken.
    ASSERT_TRUE(plat::WritePrivateProfileString("ContinuousRecording", "HUSet", "1,3,0,5", text));
    component.ReadASCIIParams(text);
    EXPECT_EQ(SelectedOrders(component.Storage().Harmonics), (std::vector<int32_t>{1, 3}));
    // Orders outside 1 to 40 are skipped without ending the list. The earlier selection of 1 and 3
    // is replaced, not added to.
    ASSERT_TRUE(plat::WritePrivateProfileString("ContinuousRecording", "HUSet", "41,5,-1,2", text));
    component.ReadASCIIParams(text);
    EXPECT_EQ(SelectedOrders(component.Storage().Harmonics), (std::vector<int32_t>{2, 5}));

    component.Storage().RecordingMode = {2, 0, 0, 0};
    component.Storage().Harmonics.fill(0);
    // The index starts at 0, so entry 4 is the fifth harmonic. With mode 2 it gives three channels
    // 40 apart, one block of orders each: 5, 45 and 85. The extra text carries that channel
    // number, not the order.
    component.Storage().Harmonics[4] = 1;
    const std::vector<ChannelView> channels = ChannelsOf(component);
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].id, 500u << 16 | 5);
    EXPECT_EQ(channels[1].id, 500u << 16 | 45);
    EXPECT_EQ(channels[2].id, 500u << 16 | 85);
    EXPECT_EQ(channels[0].extra, "5 L1");
    EXPECT_EQ(channels[1].extra, "45 L1");
    EXPECT_EQ(channels[2].extra, "85 L1");

    component.Storage().Harmonics.fill(1);
    // All 40 orders fill five lines of eight. Each line keeps its trailing comma, even the last,
    // whereas the key checked below is a single line without one.
    const Lines printed = rectest::PrintLinesOf(component);
    const Lines orders(printed.end() - 5, printed.end());
    EXPECT_EQ(orders, (Lines{"    Harmonische\t:\t1,2,3,4,5,6,7,8,",
                             " \t \t9,10,11,12,13,14,15,16,", " \t \t17,18,19,20,21,22,23,24,",
                             " \t \t25,26,27,28,29,30,31,32,", " \t \t33,34,35,36,37,38,39,40,"}));
    EXPECT_EQ(
        Keys(component).back(),
        "HUSet=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,"
        "31,32,33,34,35,36,37,38,39,40");
}

TEST_F(ContinuousRecordingTest, VoltageSpanIsCutToTwoDigits)
{
    struct Case {
        int32_t netMode, convU;
        double primary, secondary, max;
    };
    // With ConvU at 0 the ratio plays no part, and the span is 280 in net 3 and 480 in net 1. With
    // ConvU at 1 it is 280 or 160 times primary over secondary: 160 * 200 = 32000, and 280 * 4 =
    // 1120, which is cut to 1100. In the last row both ratings are finite, but their quotient
    // overflows.
    const Case cases[] = {
        {3, 0, 10000, 100, 280},
        {1, 0, 10000, 100, 480},
        {1, 1, 20000, 100, 32000},
        {3, 1, 20000, 100, 56000},
        {3, 1, 400, 100, 1100},
        // A secondary of 0, or ratings that are not finite, count as ratio 1.
        {1, 1, 20000, 0, 160},
        {3, 1, 20000, 0, 280},
        {3, 1, INFINITY, 100, 280},
        {3, 1, NAN, 100, 280},
        {3, 1, 1e300, 1e-300, 280},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        KorCfgPrConnectionDataStorage& network = device.Network().Storage();
        network.NetMode = c.netMode;
        network.ConvU = c.convU;
        network.ConvVoltagePrimary = c.primary;
        network.ConvVoltageSecondary = c.secondary;
        // Starting at -1, a value no row expects, shows whether both limits were really written.
        double min = -1, max = -1;
        EXPECT_EQ(device.Continuous(kStrVoltage).GetChannelRange(min, max), "U");
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, c.max) << c.primary << "/" << c.secondary;
    }
}

TEST_F(ContinuousRecordingTest, ZeroCurrentSecondaryGivesFiniteRanges)
{
    KorCfgPrConnectionDataStorage& network = recorder.Network().Storage();
    network.ConvU = 1;
    network.ConvI = 1;
    // Both ratios would divide by zero here, and a range of infinity or NaN must not reach any
    // quantity, whether it uses voltage, current or both.
    network.ConvVoltageSecondary = 0;
    network.ConvCurrentSecondary = 0;
    for (uint32_t name : rectest::kContinuousNames) {
        double min = 0, max = 0;
        recorder.Continuous(name).GetChannelRange(min, max);
        EXPECT_TRUE(std::isfinite(min) && std::isfinite(max)) << name;
    }
}

TEST_F(ContinuousRecordingTest, TimebaseWithoutRowWritesNoTimeAndPrintsNoAveragingTime)
{
    KorContinuousRecording& component = recorder.Continuous(kStrVoltage);
    component.Storage().Timebase = 32;  // 160 ms exists at 50 Hz only
    recorder.SetNetwork(3, 2);
    EXPECT_EQ(Keys(component), (Lines{"U=L1,L2,L3", "UMinMaxL1=0", "UMinMaxL2=0", "UMinMaxL3=0"}));
    EXPECT_EQ(rectest::PrintLinesOf(component)[1], "    L1N\t:\tEin");
    EXPECT_EQ(ChannelsOf(component).front().averageTime, 0);
    recorder.SetNetwork(3, 1);
    // The key holds whole seconds, so 160 ms becomes 0, while the print line keeps the
    // milliseconds.
    EXPECT_EQ(Keys(component).back(), "UTime=0");
    EXPECT_EQ(rectest::PrintLinesOf(component)[1], "    Mittelungszeit\t:\t160 ms");
}

TEST_F(ContinuousRecordingTest, ParameterFileSections)
{
    const std::string kqd = tmp.File("device.kqd");
    ASSERT_EQ(recorder.Continuous(kStrVoltage).Export(kqd), 1);
    // Both components write to the same file, each into a section named after its quantity, so the
    // second export must leave the first section intact.
    ASSERT_EQ(recorder.Continuous(kStrHarmonicVoltage).Export(kqd), 1);
    EXPECT_EQ(rectest::SectionLines(kqd, "KorContinuousRecordingSpannung"),
              (Lines{"Timebase=26", "RecordingMode=1,1,1,2"}));
    const Lines harmonics =
        rectest::SectionLines(kqd, "KorContinuousRecordingOberschwingungsspannung");
    ASSERT_EQ(harmonics.size(), 3u);
    // "Harmonics=" and the first five flags with their commas make up the 20 characters.
    EXPECT_EQ(harmonics[2].substr(0, 20), "Harmonics=1,1,1,1,1,");

    rectest::Recorder fresh;
    // Cuts the file down to see what fills the gaps: modes missing from the list become 0, and a
    // missing Timebase becomes 19, not the 26 that a new component exports.
    ASSERT_TRUE(plat::WritePrivateProfileString("KorContinuousRecordingSpannung", "RecordingMode",
                                                "2", kqd));
    ASSERT_TRUE(plat::DeletePrivateProfileKey("KorContinuousRecordingSpannung", "Timebase", kqd));
    fresh.Continuous(kStrVoltage).Import(kqd);
    EXPECT_EQ(fresh.Continuous(kStrVoltage).Storage().Timebase, 19);
    EXPECT_EQ(fresh.Continuous(kStrVoltage).Storage().RecordingMode,
              (std::array<int32_t, 4>{2, 0, 0, 0}));
}

TEST_F(ContinuousRecordingTest, ChannelsCarryTheirQuantity)
{
    KorContinuousRecording& component = recorder.Continuous(kStrPowerFactor);
    component.Storage().RecordingMode = {0, 0, 0, 1};
    rectest::Channels channels;
    component.GetActiveChannelList(&channels.list, rectest::MakeChannel);
    ASSERT_EQ(channels.list.size(), 1u);
    auto* quantity = dynamic_cast<VkQuantity*>(channels.list[0]->GetQuantity());
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->GetResID(), 6017);
    EXPECT_EQ(quantity->IsPowerFactor(), 1);
    // Without a factory the call adds nothing, and it does not clear the list either: the one
    // channel is still that of the first call.
    component.GetActiveChannelList(&channels.list, nullptr);
    EXPECT_EQ(channels.list.size(), 1u) << "no factory, no channel";
}

}  // namespace
