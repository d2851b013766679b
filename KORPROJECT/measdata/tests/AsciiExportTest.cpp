/*
 * Runs the ASCII export on small recordings in a temporary folder and compares the text files,
 * message boxes and progress calls it leaves with literal expectations. A test writes a recording,
 * sets the answers of the fake dialogs, calls OnExportAscii and reads the files back through
 * Output. Boxes and the progress log pile up within one test, so later checks see earlier runs
 * too. The ExportFormatTest cases call the name and number formatting directly, without a
 * recording.
 */
#include "KORPROJECT/measdata/ExportFormat.h"
#include "KORPROJECT/measdata/ExportProgress.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/tests/ExportFixture.h"
#include "VASKO32/num/CNumString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace measdata::testing;
using Lines = std::vector<std::string>;

const std::string kDone = "Die Daten konnten erfolgreich ausgelagert werden.";

std::string Tabs(int count) { return std::string(size_t(count), '\t'); }

class AsciiExportTest : public ExportFixture {};

TEST_F(AsciiExportTest, ConformanceFile)
{
    WriteConformanceRecording();
    // With the preset kept, the export covers the period it proposed itself, so presetAsked must
    // run from the first value's time to the last one's.
    ui.keepPreset = true;
    measdata::OnExportAscii(ui);
    EXPECT_EQ(Output("Q1 - Spannung.txt"), CrLf({"Q1\tSpannung", "Datum\tZeit\t L1\t L2\t L3",
                                                 "9.12.2026\t09:47:31\t230,5\t231\t229,75",
                                                 "9.12.2026\t09:48:31\t230,25\t231\t229,5"}));
    EXPECT_EQ(BoxTexts(), Lines{kDone});
    EXPECT_EQ(ui.helpIdAsked, 32816u);
    EXPECT_EQ(ui.presetAsked->first.GetStdTimeSec(), Dec9(9, 47, 31).GetStdTimeSec());
    EXPECT_EQ(ui.presetAsked->last.GetStdTimeSec(), Dec9(9, 48, 31).GetStdTimeSec());
    EXPECT_EQ(ui.filterAsked, "KORVEN Q Messdaten (*.KQV)|*.kqv||");
}

TEST_F(AsciiExportTest, GoldenFiles)
{
    WriteFixture();
    measdata::OnExportAscii(ui);
    EXPECT_EQ(BoxTexts(), Lines{kDone});

    // The partial row keeps its columns; values outside the period are left out.
    EXPECT_EQ(Output("Q1 - Spannung.txt"),
              CrLf({"Q1\tSpannung", "Datum\tZeit\t L1\t L2\t L3", "9.12.2026\t09:47:31\t230,5\t231\t229,75",
                    "9.12.2026\t09:48:31\t230,25\t231\t229,5", "9.12.2026\t09:49:31\t230,1\t\t229,9"}));
    // Each index takes three tab-ended cells (date, time with milliseconds, value), left empty for
    // an index without a channel: indices 0 to 2 make 9 tabs a line. Columns fill independently,
    // so the first line pairs 09:47:40:125 with 09:48:00:250. A last line of tabs alone ends the
    // file without CR LF, hence Tabs(9) outside CrLf.
    EXPECT_EQ(Output("Q1 - Spannung (Schwellwert) .txt"),
              CrLf({"Q1\tSpannung", "Datum\tZeit\tL1  \t\t\t\tDatum\tZeit\tL3  \t",
                    "9.12.2026\t09:47:40:125\t250,5\t\t\t\t9.12.2026\t09:48:00:250\t199,25\t",
                    "9.12.2026\t09:50:00:500\t252\t\t\t\t\t\t\t"}) +
                  Tabs(9));
    // Index 41 is in no column: the lines end after index 40.
    EXPECT_EQ(Output("Q1 - Strom (Schwellwert) .txt"),
              CrLf({"Q1\tStrom", "Datum\tZeit\tL1  \t" + Tabs(120), "9.12.2026\t09:50:00:007\t12,5\t" + Tabs(120)}) +
                  Tabs(123));
    // 420 above index 2 has a file of its own.
    EXPECT_EQ(Output("Q1 - Flicker Langzeit.txt"),
              CrLf({"Q1\tFlicker Langzeit", "Datum\tZeit\t L1", "9.12.2026\t09:50:00\t0,85"}));
    EXPECT_EQ(Output("Q1 - Symmetrie U.txt"),
              CrLf({"Q1\tSymmetrie U", "Datum\tZeit\t U", "9.12.2026\t09:50:00\t1,2"}));
}

TEST_F(AsciiExportTest, ProgressWindow)
{
    WriteFixture();
    measdata::OnExportAscii(ui);
    // 17 value records: divisor 2, range 17.
    EXPECT_EQ(ui.log, (Lines{"created", "range 0 17", "step 1", "title  ASCII-Datei exportieren", "show", "hide",
                             "deleted"}));
    // Each value record read counts once, each one written once more.
    EXPECT_EQ(ui.steps, (17 + 14) / 2);
}

TEST_F(AsciiExportTest, ProgressDivisor)
{
    struct Case {
        uint32_t records;
        uint32_t divisor;
        int range;
    };
    // The range is twice the record count over the divisor, rounded down, as a record can count
    // once when read and once when written. 131,069 records give 262,138 / 4 = 65,534; one more
    // raises the divisor and gives 262,140 / 6 = 43,690.
    const Case cases[] = {{0, 2, 0},          {1, 2, 1},           {65534, 2, 65534},
                          {65535, 4, 32767},  {65536, 4, 32768},   {131069, 4, 65534},
                          {131070, 6, 43690}, {1000000, 32, 62500}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExportProgress::DivisorFor(c.records), c.divisor) << c.records;
        EXPECT_EQ(ExportProgress::RangeFor(c.records), c.range) << c.records;
        EXPECT_LT(ExportProgress::RangeFor(c.records), 65536) << c.records;
    }
}

TEST_F(AsciiExportTest, EndsWithoutOutput)
{
    struct Case {
        const char* what;
        bool writeFixture;
        std::optional<std::string> file;
        bool cancelPeriod;
        Lines boxes;
    };
    // The message is split after \xF6 because a hex escape takes in all hex digits that follow and
    // would swallow the two f's.
    const Case cases[] = {
        {"file dialog cancelled", true, std::nullopt, false, {}},
        {"neither name", true, tmp.File("x.kqv"), false, {}},
        {"period dialog cancelled", true, paths.data, true, {}},
        {"missing files", false, tmp.File("DEV9DATA.kqv"), false,
         {"Die Datei \n" + tmp.File("DEV9DATA.kqv") + " \nkann nicht ge\xF6" "ffnet werden."}},
    };
    // The cases share one fixture: chosenPeriod stays unset after the third, and the boxes are not
    // cleared, so the case that expects a box has to come last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.writeFixture)
            WriteFixture();
        ui.chosenFile = c.file;
        if (c.cancelPeriod)
            ui.chosenPeriod.reset();
        measdata::OnExportAscii(ui);
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(Output("Q1 - Spannung.txt"), "");
    }
}

TEST_F(AsciiExportTest, NoValueRecords)
{
    // No device record: the name is UNKNOWN and no value can be read.
    tmp.Write("DEV3DIR.kqv", "");
    {
        // The pair gets a channel and a value but no device record, so the value is in the DATA
        // file and still cannot be read.
        auto writer = OpenWriter(paths, kMeasNoSizeLimit, true);
        MeasDataElem channel = Channel(400, 0);
        MeasDataElem value = Value(400, 0, 230.0, Dec9(9, 30, 0));
        writer->Append(channel);
        writer->Append(value);
        writer->CloseFiles();
    }
    ui.keepPreset = true;
    measdata::OnExportAscii(ui);
    EXPECT_EQ(BoxTexts(), Lines{"In der Datei \nDEV3DATA.kqv \nbefinden sich keine Messwerte."});
    EXPECT_EQ(Output("UNKNOWN - Spannung.txt"), CrLf({"UNKNOWN\tSpannung"}));
    EXPECT_EQ(ui.log.back(), "deleted");

    // An empty DATA file: the message at once.
    tmp.Write("DEV3DATA.kqv", "");
    measdata::OnExportAscii(ui);
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts().back(), BoxTexts().front());
}

TEST_F(AsciiExportTest, FileThatCannotBeCreatedIsLeftOut)
{
    WriteFixture();
    std::filesystem::create_directory(tmp.File("Q1 - Spannung.txt"));  // in the way of the file
    measdata::OnExportAscii(ui);
    // One failing file does not end the export: its message comes first, other files are still
    // written and the success text follows.
    EXPECT_EQ(BoxTexts(), (Lines{"Die Datei \n" + tmp.File("Q1 - Spannung.txt") + " \nkann nicht ge\xF6" "ffnet werden.",
                                 kDone}));
    EXPECT_EQ(Output("Q1 - Flicker Langzeit.txt"),
              CrLf({"Q1\tFlicker Langzeit", "Datum\tZeit\t L1", "9.12.2026\t09:50:00\t0,85"}));
}

TEST_F(AsciiExportTest, DeviceNameMadeFitForAFileName)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Ger\xE4t 1/2"), {Channel(400, 0)},
                   {Value(400, 0, 230.0, Dec9(9, 30, 0))});
    measdata::OnExportAscii(ui);
    // Only the file name changes: the slash becomes ^2f and the single byte E4 its UTF-8 pair C3
    // A4. The text inside keeps the device's own bytes.
    EXPECT_EQ(Output("Ger\xC3\xA4t 1^2f2 - Spannung.txt"),
              CrLf({"Ger\xE4t 1/2\tSpannung", "Datum\tZeit\t L1", "9.12.2026\t09:30:00\t230"}));
}

TEST(ExportFormatTest, EscapeFileName)
{
    // A replaced character turns into a caret and its two-digit hex code in lower case. Dots and
    // the byte E4 pass unchanged.
    EXPECT_EQ(measdata::EscapeFileName("a/b\\c:d*e?f\"g<h>i|j"), "a^2fb^5cc^3ad^2ae^3ff^22g^3ch^3ei^7cj");
    EXPECT_EQ(measdata::EscapeFileName("../x"), "..^2fx");
    EXPECT_EQ(measdata::EscapeFileName("Ger\xE4t 1 - Spannung.txt"), "Ger\xE4t 1 - Spannung.txt");
}

TEST(ExportFormatTest, StoredValuesWithTheFewestDigits)
{
    struct Case {
        double value;
        std::string text;
    };
    // double(230.1f) is about 230.100006, but 230.1 is the shortest text that reads back as the
    // same float. 16777217 is 2^24 + 1, which a float cannot hold, so it is 16777216 before the
    // call. Very large and very small values are written out without an exponent.
    const Case cases[] = {
        {double(230.1f), "230.1"},   {double(229.9f), "229.9"}, {230.5, "230.5"},         {0.0, "0"},
        {double(-0.85f), "-0.85"},   {double(1e-5f), "0.00001"}, {double(3e7f), "30000000"},
        {double(16777217.0f), "16777216"}, {double(0.1f), "0.1"}, {double(123456.79f), "123456.79"},
        {double(3.4028235e38f), "340282350000000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measdata::StoredValueText(c.value, "."), c.text) << c.value;
    // Beyond the float's range: as CNumString shows the infinity.
    EXPECT_EQ(measdata::StoredValueText(1e300, "."), std::string(CNumString(double(INFINITY), false)));
    EXPECT_EQ(measdata::StoredValueText(double(230.1f), ","), "230,1");
}

}  // namespace
