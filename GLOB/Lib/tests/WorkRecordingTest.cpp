/*
 * Checks how the work recording turns its five on/off modes and its time base code into keys,
 * channels, parameter file entries and print lines, and how it reads the keys back. The modes
 * stand in the order EPI, EPE, EQI, EQC, ES. The table tests build a fresh recorder for each row,
 * so nothing carries over to the next.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

class WorkRecordingTest : public plat::testing::TempDirTest {
protected:
    KorCfgWorkRecordingDataStorage& Values() { return recorder.Work().Storage(); }

    rectest::Recorder recorder;
};

TEST_F(WorkRecordingTest, KeysChannelsAndPrintLines)
{
    struct Case {
        std::array<int32_t, 5> modes;
        int32_t timebase;
        Lines keys;
        std::vector<uint32_t> ids;
        int32_t averageTime;
    };
    // Code 22 gives 60 seconds in the keys and 60000 ms in the channels; code 27 gives 900 and
    // 900000. A channel ID has the quantity's number in its upper 16 bits, so EPI is 440 with 0
    // below it and EPE 440 with 1.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 27, {}, {}, 0},
        {{1, 0, 0, 0, 1},
         22,
         {"EPI=SUM", "EPITime=60", "ES=SUM", "ESTime=60"},
         {440u << 16, 442u << 16},
         60000},
        {{0, 1, 1, 1, 0},
         27,
         {"EPE=SUM", "EPETime=900", "EQI=SUM", "EQITime=900", "EQC=SUM", "EQCTime=900"},
         {440u << 16 | 1, 441u << 16 | 1, 441u << 16},
         900000},
        // A code without a row: the quantities are sent, their times are not.
        {{1, 0, 0, 0, 0}, 32, {"EPI=SUM"}, {440u << 16}, 0},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        device.SetNetwork(3, 2);
        device.Work().Storage().RecordingMode = c.modes;
        device.Work().Storage().Timebase = c.timebase;
        const std::string text = tmp.File("work" + std::to_string(&c - cases) + ".txt");
        device.Work().MakeASCIIParams(text);
        EXPECT_EQ(rectest::SectionLines(text, "ContinuousRecording"), c.keys) << c.timebase;
        rectest::Channels channels;
        device.Work().GetActiveChannelList(&channels.list, rectest::MakeChannel);
        // Stops the test on a wrong count, because the loop indexes the list by the expected IDs.
        ASSERT_EQ(channels.list.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(channels.list[i]->GetID(), c.ids[i]);
            EXPECT_EQ(channels.list[i]->GetAverageTime(), c.averageTime);
            EXPECT_EQ(channels.list[i]->GetRange().Max(), 3.4028234663852886e+38);
        }
    }
}

TEST_F(WorkRecordingTest, ReadingTheKeys)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        std::array<int32_t, 5> modes;
        int32_t timebase;
    };
    // A key switches its quantity on with x as well as with SUM. Where the times differ, 60 for
    // EPI and 300 for ES, the one for ES decides: 24, not 22. The unknown time 45 keeps the
    // earlier code, and so does a time whose quantity has no key.
    const Case cases[] = {
        {{{"EQC", "x"}, {"EQCTime", "900"}}, {0, 0, 0, 1, 0}, 27},
        {{{"EPI", "SUM"}, {"EPITime", "60"}, {"ES", "SUM"}, {"ESTime", "300"}},
         {1, 0, 0, 0, 1},
         24},
        {{{"EPI", "SUM"}, {"EPITime", "45"}}, {1, 0, 0, 0, 0}, 19},
        {{{"EPITime", "60"}}, {0, 0, 0, 0, 0}, 19},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        // The preset 19 shows whether the code was left alone, and the modes preset to 1 show that
        // a missing key switches its quantity off.
        device.Work().Storage().Timebase = 19;
        device.Work().Storage().RecordingMode = {1, 1, 1, 1, 1};
        const std::string text = tmp.File("read" + std::to_string(&c - cases) + ".txt");
        for (const auto& [key, value] : c.keys)
            ASSERT_TRUE(plat::WritePrivateProfileString("ContinuousRecording", key, value, text));
        device.Work().ReadASCIIParams(text);
        EXPECT_EQ(device.Work().Storage().RecordingMode, c.modes);
        EXPECT_EQ(device.Work().Storage().Timebase, c.timebase);
    }
}

TEST_F(WorkRecordingTest, ParameterFileAndPrintLines)
{
    Values().RecordingMode = {1, 0, 0, 1, 0};
    const std::string kqd = tmp.File("device.kqd");
    ASSERT_EQ(recorder.Work().Export(kqd), 1);
    EXPECT_EQ(rectest::SectionLines(kqd, "KorWorkRecordingArbeit"),
              (Lines{"Timebase=27", "RecordingMode=1,0,0,1,0"}));
    EXPECT_EQ(rectest::PrintLinesOf(recorder.Work()),
              (Lines{"  Arbeit", "    Mittelungszeit\t:\t15 min", "    Wirkarbeit Bezug\t:\tEin",
                     "    Wirkarbeit Abgabe\t:\tAus", "    Blindarbeit induktiv\t:\tAus",
                     "    Blindarbeit kapazitiv\t:\tEin", "    Scheinarbeit\t:\tAus"}));
    // A missing file leaves the starting values: 27, which the export above also shows without its
    // being set, and all quantities off.
    rectest::Recorder fresh;
    fresh.Work().Import(tmp.File("missing.kqd"));
    EXPECT_EQ(fresh.Work().Storage().Timebase, 27);
    EXPECT_EQ(fresh.Work().Storage().RecordingMode, (std::array<int32_t, 5>{}));
}

}  // namespace
