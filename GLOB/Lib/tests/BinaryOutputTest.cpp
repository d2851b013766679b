/*
 * Checks how the mode of a binary output decides what is stored, exported and printed. Settings
 * are written to temporary files, compared line by line, and read back into a second recorder. Two
 * formats are covered: the ASCII parameters, which carry just the value the mode uses, and the
 * parameter file, which carries all three fields.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

class BinaryOutputTest : public plat::testing::TempDirTest {
protected:
    rectest::Recorder recorder;
};

TEST_F(BinaryOutputTest, NewOutputsAndTheirPrintLines)
{
    // The two outputs start with different modes, so a test must not take one for the other.
    EXPECT_EQ(recorder.Output(1).Storage().BinaryOpMode, 1);
    EXPECT_EQ(recorder.Output(2).Storage().BinaryOpMode, 9);
    EXPECT_EQ(recorder.Output(2).Storage().Power, 0);
    EXPECT_EQ(recorder.Output(2).Storage().cosphi, 0.85);
    EXPECT_EQ(rectest::PrintLinesOf(recorder.Output(2)),
              (Lines{"Bin\xE4rausgang 2:", "  Ausgabe\t:\tSpannungseinbruch"}));
    EXPECT_EQ(recorder.Root().GetComp("Bin\xE4rausgang 1"), nullptr) << "the name has two blanks";
}

TEST_F(BinaryOutputTest, ModeDecidesTheValueKeyAndLine)
{
    struct Case {
        int32_t mode;
        Lines keys;
        Lines printed;  // after the heading
    };
    // Mode 0 and mode 7 have no value line, modes 3, 4 and 6 write Power, and mode 8 writes cosphi
    // under the same key, Value.
    const Case cases[] = {
        {0, {"Mode=0"}, {"  Ausgabe\t:\tAus"}},
        {3,
         {"Mode=3", "Value=-2"},
         {"  Ausgabe\t:\tWirkarbeit Abgabe pro Impuls (kWh)", "  kWh/Impuls\t:\t-2"}},
        {4,
         {"Mode=4", "Value=-2"},
         {"  Ausgabe\t:\tBlindarbeit Bezug pro Impuls (kvar)", "  kvarh/Impuls\t:\t-2"}},
        {6,
         {"Mode=6", "Value=-2"},
         {"  Ausgabe\t:\tScheinarbeit Abgabe pro Impuls (kVA)", "  kVAh/Impuls\t:\t-2"}},
        {7, {"Mode=7"}, {"  Ausgabe\t:\tLeistung Bezug/Abgabe"}},
        {8,
         {"Mode=8", "Value=-0.5"},
         {"  Ausgabe\t:\tSchwellwert cos phi", "  Schwellwert\t:\t-0.5"}},
    };
    for (const Case& c : cases) {
        rectest::Recorder device;
        KorCfgBinaryOutputDataStorage& values = device.Output(1).Storage();
        // Cleared first so that the defaults of a new output cannot leak into the expected lines.
        values = {};
        values.BinaryOpMode = c.mode;
        // Both values are set in every round; which of them appears in the file thus depends on
        // the mode alone.
        values.Power = -2;
        values.cosphi = -0.5;
        const std::string text = tmp.File("out" + std::to_string(c.mode) + ".txt");
        device.Output(1).MakeASCIIParams(text);
        EXPECT_EQ(rectest::SectionLines(text, "BinaryOutput1"), c.keys) << c.mode;
        Lines printed = rectest::PrintLinesOf(device.Output(1));
        // Drops the heading, which is the same for each mode.
        printed.erase(printed.begin());
        EXPECT_EQ(printed, c.printed) << c.mode;

        rectest::Recorder reader;
        // Values unlike the written ones show whether reading touches a field: after mode 3 Power
        // is -2 and cosphi still 0.7, after mode 8 Power is still 7 and cosphi -0.5.
        reader.Output(1).Storage().Power = 7;
        reader.Output(1).Storage().cosphi = 0.7;
        reader.Output(1).ReadASCIIParams(text);
        const KorCfgBinaryOutputDataStorage& read = reader.Output(1).Storage();
        EXPECT_EQ(read.BinaryOpMode, c.mode);
        EXPECT_EQ(read.Power, c.mode >= 2 && c.mode <= 6 ? -2 : 7) << c.mode;
        EXPECT_EQ(read.cosphi, c.mode == 8 ? -0.5 : 0.7) << c.mode;
    }
}

TEST_F(BinaryOutputTest, ParameterFileOfOutputTwo)
{
    const std::string kqd = tmp.File("device.kqd");
    // Only the mode is written, which leaves Power and cosphi to the import's handling of missing
    // keys.
    ASSERT_TRUE(plat::WritePrivateProfileString("KorBinaryOutput2", "BinaryOpMode", "8", kqd));
    recorder.Output(2).Import(kqd);
    EXPECT_EQ(recorder.Output(2).Storage().BinaryOpMode, 8);
    // The 1 replaces the 0.85 a new output 2 starts with, so a missing key does not keep the old
    // value here, unlike in the ASCII text.
    EXPECT_EQ(recorder.Output(2).Storage().cosphi, 1) << "a file without cosphi gives 1";
    EXPECT_EQ(recorder.Output(1).Storage().BinaryOpMode, 1) << "output 1 has its own section";

    const std::string written = tmp.File("written.kqd");
    ASSERT_EQ(recorder.Output(2).Export(written), 1);
    // All three keys are written whatever the mode; whole floating-point values keep a trailing
    // point.
    EXPECT_EQ(rectest::SectionLines(written, "KorBinaryOutput2"),
              (Lines{"BinaryOpMode=8", "Power=0.", "cosphi=1."}));
}

}  // namespace
