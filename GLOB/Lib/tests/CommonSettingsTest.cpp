/*
 * Tests a recorder's common measurement settings: the times a new storage begins with, the text
 * sent to the device, the section in a parameter file and the printed lines. A test sets fields in
 * the storage, has them written to a file in a temporary folder and compares the lines. Some then
 * read the text into a second recorder, which checks writing and reading against each other.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

class CommonSettingsTest : public plat::testing::TempDirTest {
protected:
    // The clock is set through a free function and would outlast the test; the destructor clears
    // it even when an ASSERT ends the test early.
    ~CommonSettingsTest() override { plat::SetClock({}); }

    KorCfgCommonDataStorage& Values() { return recorder.Common().Storage(); }
    Lines TextLines()
    {
        recorder.Common().MakeASCIIParams(file);
        return rectest::SectionLines(file, "GlobalMeasurement");
    }

    rectest::Recorder recorder;
    const std::string file = tmp.File("params.txt");
};

TEST_F(CommonSettingsTest, NewStorageStartsInAnHourAndStopsInAWeekOnTheFullHour)
{
    const std::time_t now = 1796800000;  // a Thursday of December 2026, some minutes past
    plat::SetClock([now] { return now; });
    // Built only after the clock is set, because the default times are taken at construction.
    // 1796800000 leaves 400 when divided by 3600, which is 6 minutes 40 seconds past a UTC hour;
    // the expected minute 0 shows that the rest is dropped.
    const KorCfgCommonDataStorage made;
    const plat::CivilTime start = plat::LocalCivil(now + 3600);
    const plat::CivilTime stop = plat::LocalCivil(now + 7 * 24 * 3600);
    EXPECT_EQ(made.RecordingStart,
              (RecordingTime{start.day, start.month, start.year, start.hour, 0}));
    EXPECT_EQ(made.RecordingStop, (RecordingTime{stop.day, stop.month, stop.year, stop.hour, 0}));
}

TEST_F(CommonSettingsTest, RecordingModeDecidesWhichTimesAreSent)
{
    Values().RecordingStart = {9, 12, 2026, 7, 0};
    Values().RecordingStop = {16, 12, 2026, 7, 5};
    // Mode 0 sends no times, mode 1 the start and mode 2 both. Small numbers are padded to two
    // digits, so minute 5 becomes 05.
    const std::pair<int32_t, Lines> cases[] = {
        {0, {}},
        {1, {"RecordingStart=09:12:2026:07:00"}},
        {2, {"RecordingStart=09:12:2026:07:00", "RecordingStop=16:12:2026:07:05"}},
    };
    for (const auto& [mode, times] : cases) {
        rectest::Recorder device;
        device.Common().Storage() = Values();
        device.Common().Storage().RecordingMode = mode;
        const std::string text = tmp.File("mode" + std::to_string(mode) + ".txt");
        device.Common().MakeASCIIParams(text);
        Lines expected{"FlickerMode=0", "PowerMode=0", "RecordingMode=" + std::to_string(mode)};
        expected.insert(expected.end(), times.begin(), times.end());
        expected.insert(expected.end(), {"OverwriteMem=0", "BaseTimeUI=10", "BaseTime=1"});
        EXPECT_EQ(rectest::SectionLines(text, "GlobalMeasurement"), expected) << mode;

        rectest::Recorder reader;
        // A stop time that no text contains: if it survives the reading of modes 0 and 1, a
        // missing key leaves the stored value alone.
        reader.Common().Storage().RecordingStop = {1, 1, 2000, 0, 0};
        reader.Common().ReadASCIIParams(text);
        EXPECT_EQ(reader.Common().Storage().RecordingMode, mode);
        if (mode > 0) {
            EXPECT_EQ(reader.Common().Storage().RecordingStart, (RecordingTime{9, 12, 2026, 7, 0}));
        }
        const RecordingTime stop =
            mode == 2 ? RecordingTime{16, 12, 2026, 7, 5} : RecordingTime{1, 1, 2000, 0, 0};
        EXPECT_EQ(reader.Common().Storage().RecordingStop, stop);
    }
}

TEST_F(CommonSettingsTest, BaseTimesTravelAsHalfPeriodsAndSeconds)
{
    struct Case {
        int32_t frequency, ui, other;
        const char* uiText;
        const char* otherText;
    };
    // The first text counts half periods, the second seconds. Code 7 shows why the network
    // frequency matters: 100 ms hold 10 half periods at 50 Hz but 12 at 60 Hz.
    const Case cases[] = {
        {1, 32, 22, "BaseTimeUI=16", "BaseTime=60"},  // "160 ms" keeps its own code
        {1, 7, 15, "BaseTimeUI=10", "BaseTime=1"},
        {2, 7, 21, "BaseTimeUI=12", "BaseTime=30"},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        device.SetNetwork(3, c.frequency);
        device.Common().Storage().TimebaseContinuousUI = c.ui;
        device.Common().Storage().TimebaseContinuous = c.other;
        const std::string text = tmp.File("base" + std::to_string(c.ui) + ".txt");
        device.Common().MakeASCIIParams(text);
        const Lines lines = rectest::SectionLines(text, "GlobalMeasurement");
        // Without recording times the section has six lines, which puts the two base times at 4
        // and 5; the check also keeps those indexes in range.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[4], c.uiText);
        EXPECT_EQ(lines[5], c.otherText);

        rectest::Recorder reader;
        // The reader needs the writer's frequency, since the text carries only a count: 12 half
        // periods are 100 ms at 60 Hz but 120 ms at 50 Hz.
        reader.SetNetwork(3, c.frequency);
        reader.Common().ReadASCIIParams(text);
        EXPECT_EQ(reader.Common().Storage().TimebaseContinuousUI, c.ui) << c.uiText;
        EXPECT_EQ(reader.Common().Storage().TimebaseContinuous, c.other) << c.otherText;
    }
}

TEST_F(CommonSettingsTest, SubSecondBaseTimeIsSentAsZeroAndZeroChangesNothing)
{
    Values().TimebaseContinuous = 12;  // 500 ms
    EXPECT_EQ(TextLines().back(), "BaseTime=0");
    // The text can't tell which fraction of a second was meant, so reading the 0 leaves code 12 in
    // place.
    recorder.Common().ReadASCIIParams(file);
    EXPECT_EQ(Values().TimebaseContinuous, 12);

    Values().TimebaseContinuous = 99;  // no row: no key
    const std::string other = tmp.File("other.txt");
    recorder.Common().MakeASCIIParams(other);
    EXPECT_EQ(rectest::SectionLines(other, "GlobalMeasurement").back(), "BaseTimeUI=10");
}

TEST_F(CommonSettingsTest, ParameterFileDefaultsAndRoundTrip)
{
    const std::string kqd = tmp.File("device.kqd");
    // One key with two of its five numbers: the missing numbers become 0, and the missing keys get
    // the defaults of the file, not the clock times of a new storage.
    ASSERT_TRUE(plat::WritePrivateProfileString("KorCommon", "RecordingStart", "9,12", kqd));
    recorder.Common().Import(kqd);
    EXPECT_EQ(Values().TimebaseContinuousUI, 1);
    EXPECT_EQ(Values().TimebaseContinuous, 19);
    EXPECT_EQ(Values().RecordingStart, (RecordingTime{9, 12, 0, 0, 0}));
    EXPECT_EQ(Values().RecordingStop, (RecordingTime{}));

    Values().RecordingMode = 2;
    const std::string written = tmp.File("written.kqd");
    ASSERT_EQ(recorder.Common().Export(written), 1);
    EXPECT_EQ(rectest::SectionLines(written, "KorCommon"),
              (Lines{"FlickerMode=0", "PowerMode=0", "RecordingMode=2", "RecordingStart=9,12,0,0,0",
                     "RecordingStop=0,0,0,0,0", "StorageMode=0", "TimebaseContinuousUI=1",
                     "TimebaseContinuous=19"}));
}

TEST_F(CommonSettingsTest, TimeTextIsReadFieldByFieldUntilOneIsMissing)
{
    // A 5 marks a field that was not touched. The year takes four digits, so 20261 gives 2026; the
    // 1 left over is no colon, and parsing ends before 3:4.
    const std::pair<const char*, RecordingTime> cases[] = {
        {"09:12:2026:07:00", {9, 12, 2026, 7, 0}},
        {"9:1:2027", {9, 1, 2027, 5, 5}},
        {"", {5, 5, 5, 5, 5}},
        {"123:4", {12, 5, 5, 5, 5}},  // two digits, then no ":"
        {"01:02:20261:3:4", {1, 2, 2026, 5, 5}},
    };
    for (const auto& [text, expected] : cases) {
        RecordingTime time{5, 5, 5, 5, 5};
        KorCommon::ParseTimeText(text, time);
        EXPECT_EQ(time, expected) << text;
    }
}

TEST_F(CommonSettingsTest, PrintLines)
{
    Values().RecordingMode = 2;
    Values().RecordingStart = {9, 12, 2026, 7, 0};
    Values().RecordingStop = {16, 12, 2026, 17, 30};
    Values().FlickerMode = 1;
    Values().StorageMode = 1;
    Values().TimebaseContinuous = 99;
    // The text is Latin-1. Its literals are split after \xFC and \xDF where the next letter, b or
    // e, is a hex digit and would be read into the escape. Times print unpadded, as 7:0, and base
    // time 99, which has no row, prints as an empty value.
    EXPECT_EQ(rectest::PrintLinesOf(recorder.Common()),
              (Lines{"allgemeine Messeinstellungen:", "  Flickerwerte berechnen als\t:\tAst, Alt",
                     "  Methode der Leistungsberechnung\t:\tklassisch",
                     "  Aufzeichnen\t:\tZeitraum", "  Aufzeichnungsbeginn\t:\t9.12.2026 7:0",
                     "  Aufzeichnungsende\t:\t16.12.2026 17:30",
                     "  Speicherbetriebsart\t:\t\xFC"
                     "berschreiben",
                     "  Zeitbasis f\xFCr kontinuierliche", "  Messung mit MIN/MAX-Werten",
                     "    f\xFCr Spannung und Strom\t:\t100 ms",
                     "    f\xFCr sonstige Gr\xF6\xDF"
                     "en\t:\t"}));
}

}  // namespace
