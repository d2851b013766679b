/*
 * Checks the distortion recording components from four sides: the text keys they write and read,
 * the channels they report, the lines they print, and their start values. Tests set a network mode
 * and storage fields on a recorder, call one component, and compare the result with literal
 * expectations. Storages are plain arrays whose first index is the phase or sum slot, or the
 * harmonic order less one, so many expectations rest on index arithmetic. Table cases build a new
 * recorder each time, which keeps one case's settings out of the next.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

class DistortionRecordingTest : public plat::testing::TempDirTest {
protected:
    // Returns what the component writes as raw lines of the EventRecording section, so the tests
    // fix the order of the keys as well as their values.
    Lines Keys(rectest::Recorder& device, uint32_t name)
    {
        const std::string text = tmp.File("text" + std::to_string(++m_files) + ".txt");
        device.Event(name).MakeASCIIParams(text);
        return rectest::SectionLines(text, "EventRecording");
    }
    // Builds an input file key by key. EXPECT_TRUE is used because gtest's ASSERT macros return
    // without a value and would not compile in a function that returns a string.
    std::string Write(const std::vector<std::pair<const char*, const char*>>& keys)
    {
        const std::string text = tmp.File("in" + std::to_string(++m_files) + ".txt");
        for (const auto& [key, value] : keys)
            EXPECT_TRUE(plat::WritePrivateProfileString("EventRecording", key, value, text));
        return text;
    }

    rectest::Recorder recorder;

private:
    // Gives each call its own file name. Profile writes add to an existing file, so a reused name
    // would let keys of an earlier call show up in a later one.
    int m_files = 0;
};

TEST_F(DistortionRecordingTest, KeysByTypeAndNetwork)
{
    struct Case {
        uint32_t name;
        int32_t netMode;
        Lines keys;
        // 1 is a 50 Hz network and 2 a 60 Hz one, as the cases with Timebase 20 show: the same 15
        // s are 1500 half periods in the first and 1800 in the second.
        int32_t frequency = 1;
        int32_t timebase = 0;  // 0: the new storage's
    };
    const Case cases[] = {
        {kStrVoltage,
         3,
         {"U=L1,L2,L3", "UTHL1=207,161,92,23,2.3", "UTHL2=207,161,92,23,2.3",
          "UTHL3=207,161,92,23,2.3", "UTime=1"}},
        {kStrVoltage,
         1,
         {"U=L12,L23,L31", "UTHL12=207,161,92,23,2.3", "UTHL23=207,161,92,23,2.3",
          "UTHL31=207,161,92,23,2.3", "UTime=1"}},
        {kStrFrequency, 0, {"f=ON", "fTHON=50.5,49.5", "fTime=10"}},
        // Voltage and current tell half periods of the network, the others seconds.
        {kStrVoltage, 0, {"U=L1", "UTHL1=207,161,92,23,2.3", "UTime=1500"}, 1, 20},
        {kStrVoltage, 0, {"U=L1", "UTHL1=207,161,92,23,2.3", "UTime=1800"}, 2, 20},
        {kStrFrequency, 0, {"f=ON", "fTHON=50.5,49.5", "fTime=15"}, 2, 20},
        {kStrPowerFactor, 3, {}},
        {kStrSymmetry, 3, {"SYMU=ON", "SYMUTHON=2", "SYMUTime=1"}},
        {kStrSymmetry, 1, {}},
        {kStrThd,
         1,
         {"THDU=L12,L23,L31", "THDUTHL12=8", "THDUTHL23=8", "THDUTHL31=8", "THDUTime=600"}},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        device.SetNetwork(c.netMode, c.frequency);
        // Only a nonzero value overrides the storage, so the cases that leave it out also pin the
        // default averaging time of their type.
        if (c.timebase)
            device.Event(c.name).Storage().Timebase = c.timebase;
        EXPECT_EQ(Keys(device, c.name), c.keys) << c.name << " net " << c.netMode;
    }
    rectest::Recorder power;
    power.SetNetwork(1, 1);
    power.Event(kStrActivePower).Storage().RecordingMode = {1, 1, 1, 1};
    // Slot 3 is the sum. All four modes are on, but network mode 1 writes SUM alone, and the
    // expected key holds just 1000: the 5 behind the two zeros does not appear.
    power.Event(kStrActivePower).Storage().TriggerValue[3] = {1000, 0, 0, 5, 0};
    power.Event(kStrActivePower).Storage().Timebase = 12;  // 500 ms: 0 s
    EXPECT_EQ(Keys(power, kStrActivePower), (Lines{"P=SUM", "PTHSUM=1000", "PTime=0"}));
}

TEST_F(DistortionRecordingTest, ReadingTheKeysBack)
{
    KorDistortionRecording& voltage = recorder.Event(kStrVoltage);
    // L5, X and L match no phase and are skipped without disturbing the three valid names, so slot
    // 3 stays 0.
    voltage.ReadASCIIParams(Write({{"U", "L12,L23,L31,L5,X,L"},
                                   {"UTHL12", "10,,30"},
                                   {"UTHL23", "10,30"},
                                   {"UTHL31", "1,2,3,4,5,6"},
                                   {"UTime", "16"}}));
    const KorCfgDistortionRecordingDataStorage& s = voltage.Storage();
    EXPECT_EQ(s.RecordingMode, (std::array<int32_t, 4>{1, 1, 1, 0}));
    // An empty field keeps its place and reads as 0, so "10,,30" fills slots 0 and 2.
    EXPECT_EQ(s.TriggerValue[0], (std::array<double, 5>{10, 0, 30, 0, 0}));
    EXPECT_EQ(s.TriggerValue[1], (std::array<double, 5>{10, 30, 0, 0, 0}))
        << "written closed up, read so";
    // The storage holds five limits per slot; the sixth number in the key is dropped.
    EXPECT_EQ(s.TriggerValue[2], (std::array<double, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.Timebase, 32) << "16 half periods is 160 ms";
    EXPECT_EQ(Keys(recorder, kStrVoltage).back(), "UTime=16");

    KorDistortionRecording& power = recorder.Event(kStrActivePower);
    // A time of 0 s leaves Timebase as it was. Writing cuts 500 ms down to 0, so a 0 read back
    // cannot tell which short time was meant.
    power.Storage().Timebase = 20;
    power.ReadASCIIParams(Write({{"P", "SUM"}, {"PTHSUM", "12"}, {"PTime", "0"}}));
    EXPECT_EQ(power.Storage().Timebase, 20);
    EXPECT_EQ(power.Storage().TriggerValue[3][0], 12);

    KorDistortionRecording& symmetry = recorder.Event(kStrSymmetry);
    recorder.SetNetwork(1, 1);
    symmetry.ReadASCIIParams(Write({{"SYMI", "ON"}, {"SYMITHON", "3,6"}, {"SYMITime", "60"}}));
    EXPECT_EQ(symmetry.Storage().RecordingMode, (std::array<int32_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(symmetry.Storage().TriggerValue[1], (std::array<double, 5>{3, 6, 0, 0, 0}));
    EXPECT_EQ(symmetry.Storage().Timebase, 22);
}

TEST_F(DistortionRecordingTest, HarmonicComponentsReadTheirChildOnlyWithPositions)
{
    KorDistortionRecording& harmonics = recorder.Event(kStrHarmonicVoltage);
    // Index 6 is order 7. The first read has HUSet but no HU key, so no position is recorded, the
    // child is not read, and order 7 survives instead of being replaced by 3.
    harmonics.Harmonics()->Storage().HarmonicSelection[6] = 1;
    harmonics.ReadASCIIParams(Write({{"HUSet", "3"}}));
    EXPECT_EQ(harmonics.Storage().RecordingMode, (std::array<int32_t, 4>{}));
    EXPECT_EQ(SelectedOrders(harmonics.Harmonics()->Storage().HarmonicSelection),
              (std::vector<int32_t>{7}));

    // Of the six listed orders only 3 and 9 stay selected. These are the two that have a HUTH key;
    // for 9 the empty value is enough, and it yields limits of 0.
    harmonics.ReadASCIIParams(
        Write({{"HU", "L1"}, {"HUSet", "41,3,-2,9,0,5"}, {"HUTH3", "12"}, {"HUTH9", ""}}));
    const KorCfgDistHarmonicDataStorage& child = harmonics.Harmonics()->Storage();
    EXPECT_EQ(SelectedOrders(child.HarmonicSelection), (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(child.HarmonicValue[2], (std::array<double, 2>{12, 0}));
    EXPECT_EQ(child.HarmonicValue[8], (std::array<double, 2>{0, 0}));
    EXPECT_EQ(child.HarmonicValue[1], (std::array<double, 2>{0, 0}))
        << "unselected values are cleared";
    // Order 9 is written with an empty HUTH9 key, the same form the read above accepted, so a
    // selected order without limits survives a round trip.
    EXPECT_EQ(Keys(recorder, kStrHarmonicVoltage),
              (Lines{"HU=L1", "HUTime=1", "HUSet=3,9", "HUTH3=12", "HUTH9="}));

    rectest::Channels channels;
    harmonics.GetActiveChannelList(&channels.list, rectest::MakeChannel);
    // Has to be an ASSERT: the lines below index the list, and a short list would be read past its
    // end.
    ASSERT_EQ(channels.list.size(), 2u);
    // The upper 16 bits carry the channel type and the lower ones the harmonic order, here 3, not
    // its array index 2.
    EXPECT_EQ(channels.list[0]->GetID(), 1500u << 16 | 3);
    EXPECT_EQ(channels.list[1]->GetID(), 1500u << 16 | 9);
    EXPECT_EQ(channels.list[0]->GetExtraQuantity(), "");
}

TEST_F(DistortionRecordingTest, ChannelsByType)
{
    struct Case {
        uint32_t name;
        int32_t netMode;
        std::array<int32_t, 4> modes;
        std::vector<std::pair<uint32_t, std::string>> channels;
        double max;
    };
    // For phase quantities the low word of the ID is the slot: current in mode 1 gives 0 and 2,
    // with L2 left out although its mode is on, and reactive power gives 3 for the sum. Symmetry
    // instead changes the type, 1410 or 1411, and keeps the low word 0.
    const Case cases[] = {
        {kStrVoltage,
         3,
         {1, 1, 1, 1},
         {{1400u << 16, "L1-N"}, {1400u << 16 | 1, "L2-N"}, {1400u << 16 | 2, "L3-N"}},
         280},
        {kStrCurrent, 1, {1, 1, 1, 1}, {{1401u << 16, "L1-N"}, {1401u << 16 | 2, "L3-N"}}, 6},
        {kStrFrequency, 0, {1, 0, 0, 0}, {{1402u << 16, ""}}, 2000},
        {kStrReactivePower, 1, {1, 1, 1, 1}, {{1404u << 16 | 3, "SUM"}}, 280 * std::sqrt(3.0) * 6},
        {kStrSymmetry, 0, {1, 1, 0, 0}, {{1410u << 16, ""}, {1411u << 16, ""}}, 100},
        {kStrThd, 1, {1, 0, 0, 0}, {{1430u << 16, "L12"}}, 100},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        device.SetNetwork(c.netMode, 1);
        device.Event(c.name).Storage().RecordingMode = c.modes;
        rectest::Channels channels;
        device.Event(c.name).GetActiveChannelList(&channels.list, rectest::MakeChannel);
        ASSERT_EQ(channels.list.size(), c.channels.size()) << c.name;
        for (size_t i = 0; i < c.channels.size(); ++i) {
            EXPECT_EQ(channels.list[i]->GetID(), c.channels[i].first) << c.name;
            EXPECT_EQ(channels.list[i]->GetExtraQuantity(), c.channels[i].second) << c.name;
            // The tolerance is for the power case, whose maximum of 280 * sqrt(3) * 6, about
            // 2909.8, may be rounded differently depending on the order of the factors.
            EXPECT_NEAR(channels.list[i]->GetRange().Max(), c.max, 1e-9) << c.name;
        }
    }
}

TEST_F(DistortionRecordingTest, PrintLinesShowDisplayUnits)
{
    KorDistortionRecording& voltage = recorder.Event(kStrVoltage);
    voltage.Storage().TriggerValue[0] = {20000, 250, 2e6, 7, 0};
    // Values are stored in base units and divided by the factor for print: 20000 / 1000 gives
    // 20kV. The odd factor 3 gives 7 / 3 and still prints with MV, and a limit of 0 keeps its
    // line.
    voltage.Storage().UnitFactor[0] = {1000, 1, 1000000, 3, 1};
    voltage.Storage().RecordingMode = {1, 0, 0, 0};
    EXPECT_EQ(rectest::PrintLinesOf(voltage),
              (Lines{"  Spannung", "    Mittelungszeit\t:\t10 ms", "    L1N\t:\tEin",
                     "    Grenzwert 1\t:\t20kV", "    Grenzwert 2\t:\t250V",
                     "    Grenzwert 3\t:\t2MV", "    Grenzwert 4\t:\t2.3333333333333MV",
                     "    Grenzwert 5\t:\t0V", "    L2N\t:\tAus", "    L3N\t:\tAus"}));

    KorDistortionRecording& current = recorder.Event(kStrHarmonicCurrent);
    current.Storage().RecordingMode = {1, 0, 0, 0};
    KorCfgDistHarmonicDataStorage& child = current.Harmonics()->Storage();
    // Nine orders are one more than a printed line takes, so 11 moves to a continuation line.
    for (int h : {2, 3, 4, 5, 6, 7, 8, 9, 11})
        child.HarmonicSelection[h - 1] = 1;
    child.HarmonicValue[1] = {2, 6000};
    child.HarmonicUnitFactor[1] = {1, 1000};
    // A zero limit is left out of a harmonic's line, giving "0.5A" and not "0A,0.5A". Order 4 has
    // no limits at all but still gets its line, with nothing after the colon.
    child.HarmonicValue[2] = {0, 0.5};
    const Lines printed = rectest::PrintLinesOf(current);
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 8),
              (Lines{"  Oberschwingungsstrom", "    Mittelungszeit\t:\t1 s", "    L1\t:\tEin",
                     "    L2\t:\tAus", "    L3\t:\tAus", "    Harmonische\t:\t2,3,4,5,6,7,8,9,",
                     " \t \t11", "    Grenzwert 2\t:\t2A,6kA"}));
    EXPECT_EQ(printed[8], "    Grenzwert 3\t:\t0.5A");
    EXPECT_EQ(printed[9], "    Grenzwert 4\t:\t");
}

TEST_F(DistortionRecordingTest, PrintLabelsByNetwork)
{
    struct Case {
        uint32_t name;
        int32_t netMode;
        Lines rows;
    };
    // All four modes are on in each case, so the rows that come out depend on type and network
    // alone. Mode 7 yields no current rows.
    const Case cases[] = {
        // The three-wire voltage records L31, so it prints it.
        {kStrVoltage, 1, {"    L12\t:\tEin", "    L23\t:\tEin", "    L31\t:\tEin"}},
        {kStrThd, 1, {"    L12\t:\tEin", "    L23\t:\tEin", "    L31\t:\tEin"}},
        {kStrHarmonicVoltage, 1, {"    L12\t:\tEin", "    L23\t:\tEin", "    L31\t:\tEin"}},
        {kStrCurrent, 1, {"    L1\t:\tEin", "    L3\t:\tEin"}},
        {kStrActivePower, 1, {"    SUM\t:\tEin"}},
        {kStrFrequency, 1, {"    f\t:\tEin"}},
        {kStrActivePower, 0, {"    L1\t:\tEin"}},
        {kStrCurrent, 7, {}},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        device.SetNetwork(c.netMode, 1);
        KorDistortionRecording& component = device.Event(c.name);
        component.Storage().RecordingMode = {1, 1, 1, 1};
        component.Storage().TriggerValue = {};
        Lines rows;
        // Keeps just the on and off rows; the title, averaging time and limits have other text
        // after the colon.
        for (const std::string& line : rectest::PrintLinesOf(component))
            if (line.find("\t:\tEin") != std::string::npos ||
                line.find("\t:\tAus") != std::string::npos)
                rows.push_back(line);
        EXPECT_EQ(rows, c.rows) << c.name << " net " << c.netMode;
    }
}

TEST_F(DistortionRecordingTest, MissingOrZeroUnitFactorsReadAsOne)
{
    const std::string kqd = tmp.File("device.kqd");
    // The ASSERT leaves only this lambda, so after a failed write the test goes on and later
    // checks may fail as well.
    const auto put = [&](const char* section, const char* key, const char* value) {
        ASSERT_TRUE(plat::WritePrivateProfileString(section, key, value, kqd));
    };
    // Factor 0_0 is missing and 0_1 is an explicit zero; both must become 1, since printing
    // divides by them.
    put("KorDistortionRecordingSpannung", "TriggerValue0_0", "230.");
    put("KorDistortionRecordingSpannung", "UnitFactor0_1", "0.");
    // Harmonic keys count from 0: HarmonicValue2_1 is the second limit of order 3, the same order
    // that the third entry of HarmonicSelection turns on.
    put("KorDistortionRecordingOberschwingungsspannung", "HarmonicValue2_1", "5.");
    put("KorDistortionRecordingOberschwingungsspannung", "HarmonicSelection", "0,0,1");
    recorder.Root().Import(kqd);

    KorDistortionRecording& voltage = recorder.Event(kStrVoltage);
    EXPECT_EQ(voltage.Storage().UnitFactor[0], (std::array<double, 5>{1, 1, 1, 1, 1}));
    voltage.Storage().RecordingMode = {1, 0, 0, 0};
    // The import default Timebase 13 has no 50 Hz row: no averaging-time line.
    EXPECT_EQ(rectest::PrintLinesOf(voltage)[2], "    Grenzwert 1\t:\t230V");
    const KorCfgDistHarmonicDataStorage& child =
        recorder.Event(kStrHarmonicVoltage).Harmonics()->Storage();
    EXPECT_EQ(child.HarmonicUnitFactor[2], (std::array<double, 2>{1, 1}));
    const Lines printed = rectest::PrintLinesOf(recorder.Event(kStrHarmonicVoltage));
    EXPECT_EQ(printed.back(), "    Grenzwert 3\t:\t5%");
}

// Zero secondary values must not end up as a division by zero: infinity or NaN in either bound
// fails the test, for each name in kEventNames.
TEST_F(DistortionRecordingTest, ZeroSecondariesGiveFiniteRanges)
{
    KorCfgPrConnectionDataStorage& network = recorder.Network().Storage();
    network.ConvU = 1;
    network.ConvI = 1;
    network.ConvVoltageSecondary = 0;
    network.ConvCurrentSecondary = 0;
    for (uint32_t name : rectest::kEventNames) {
        std::string unit;
        double min = 0, max = 0;
        recorder.Event(name).GetRange(unit, min, max);
        EXPECT_TRUE(std::isfinite(min) && std::isfinite(max)) << name;
    }
}

TEST_F(DistortionRecordingTest, NewStoragesByType)
{
    EXPECT_EQ(recorder.Event(kStrFrequency).Storage().TriggerValue[0][1], 49.5);
    // Limits left out of the braces are zero, so this also demands that the last three are unused.
    EXPECT_EQ(recorder.Event(kStrPowerFactor).Storage().TriggerValue[3],
              (std::array<double, 5>{0.9, 0.8}));
    EXPECT_EQ(recorder.Event(kStrSymmetry).Storage().TriggerValue[2],
              (std::array<double, 5>{2, 4, 6, 8, 10}));
    // Timebase 26 is the 600 s that KeysByTypeAndNetwork expects as THDUTime.
    EXPECT_EQ(recorder.Event(kStrThd).Storage().Timebase, 26);
    const KorCfgDistHarmonicDataStorage& voltage =
        recorder.Event(kStrHarmonicVoltage).Harmonics()->Storage();
    // Indices 22, 23 and 25 are orders 23, 24 and 26; the last starts without limits.
    EXPECT_EQ(voltage.HarmonicValue[22], (std::array<double, 2>{1.5, 3}));
    EXPECT_EQ(voltage.HarmonicValue[23], (std::array<double, 2>{0.5, 1}));
    EXPECT_EQ(voltage.HarmonicValue[25], (std::array<double, 2>{0, 0}));
    const KorCfgDistHarmonicDataStorage& current =
        recorder.Event(kStrHarmonicCurrent).Harmonics()->Storage();
    EXPECT_EQ(current.HarmonicValue[2], (std::array<double, 2>{0, 0}));
}

}  // namespace
