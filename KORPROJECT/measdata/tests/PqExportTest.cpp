/*
 * Runs the PQ export command on recorded files and compares the .pqi text, the message boxes and
 * the progress calls with fixed expectations. The expected text is put together from one header
 * and a table of sections, so a case only lists section names in order. The list limit, which
 * decides how many channels a pass collects, is static in the exporter and outlives a test: tests
 * that depend on it set it first, and the fixture puts it back.
 */
#include "KORPROJECT/measdata/ExportDataPQ.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/tests/ExportFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace measdata::testing;
using Lines = std::vector<std::string>;

const std::string kSource = "TALMIR Q Manager V 1.00.00";
const std::string kPqDone = "Die Daten konnten erfolgreich ausgelagert werden.";
const std::string kNoValues = "In der Datei \nDEV3DATA.kqv \nbefinden sich keine Messwerte.";

// The period stays 09:00 to 10:00 even in the test whose values run only from 09:30 to 09:47, so
// it is not derived from the values.
const Lines kHeader = {"[TalmirPQ::Import - Format: 000]", "", "Feeder=Q1",
                       "Period=2026 12 09 09:00:00-2026 12 09 10:00:00", "", "[DEBUG]", "",
                       "SOURCE = " + kSource};

// The sections of the fixture by name.
const std::map<std::string, Lines> kSections = {
    {"SLOWVOLTL1",
     {"ContainsEvents = 0", "", "NominalValue = 230 V", "", "AvgTime = 600", "9.12.2026 09:47:31\t230.5",
      "9.12.2026 09:48:31\t230.25", "9.12.2026 09:49:31\t230.1"}},
    {"SLOWVOLTL2",
     {"ContainsEvents = 0", "", "NominalValue = 230 V", "", "AvgTime = 600", "9.12.2026 09:47:31\t231",
      "9.12.2026 09:48:31\t231"}},
    {"SLOWVOLTL3",
     {"ContainsEvents = 0", "", "NominalValue = 230 V", "", "AvgTime = 600", "9.12.2026 09:47:31\t229.75",
      "9.12.2026 09:48:31\t229.5", "9.12.2026 09:49:31\t229.9"}},
    {"SYMFACTOR",
     {"ContainsEvents = 0", "", "NominalValue = 100 %", "", "AvgTime = 600", "9.12.2026 09:50:00\t1.2"}},
    {"FLICKERL1", {"ContainsEvents = 0", "", "AvgTime = 7200", "9.12.2026 09:50:00\t0.85"}},
    {"SLOWVOLTL1_EVENT",
     {"ContainsEvents = 1", "", "NominalValue = 230 V", "", "9.12.2026 09:47:40.125\t250.5",
      "9.12.2026 09:50:00.500\t252"}},
    {"SLOWVOLTL3_EVENT", {"ContainsEvents = 1", "", "NominalValue = 230 V", "", "9.12.2026 09:48:00.250\t199.25"}},
};

std::string Expected(const Lines& order)
{
    Lines lines = kHeader;
    for (const std::string& name : order) {
        // Two empty lines go before each section name. The at() below throws for a name that is
        // not in the table, so a misspelt case cannot pass unnoticed.
        lines.insert(lines.end(), {"", "", "[" + name + "]"});
        const Lines& section = kSections.at(name);
        lines.insert(lines.end(), section.begin(), section.end());
    }
    return CrLf(lines);
}

class PqExportTest : public ExportFixture {
protected:
    // Done in the destructor so that the limit is also put back after a test that failed.
    ~PqExportTest() override { ExportDataPQ::SetListLimit(5000); }
};

TEST_F(PqExportTest, GoldenFileInOneOrSeveralPasses)
{
    WriteFixture();
    struct Case {
        uint32_t listLimit;
        Lines order;
    };
    // With a limit of 2 three channels are collected per pass, in the order
    // DIR.kqv lists them; each pass writes its sections in id order.
    const Case cases[] = {
        {5000, {"SLOWVOLTL1", "SLOWVOLTL2", "SLOWVOLTL3", "SYMFACTOR", "FLICKERL1", "SLOWVOLTL1_EVENT",
                "SLOWVOLTL3_EVENT"}},
        {2, {"SLOWVOLTL1", "SLOWVOLTL2", "SLOWVOLTL3", "SLOWVOLTL1_EVENT", "SLOWVOLTL3_EVENT", "SYMFACTOR",
             "FLICKERL1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listLimit);
        ExportDataPQ::SetListLimit(c.listLimit);
        // Both cases share one ui, so its log and step count must start afresh. The boxes are not
        // cleared here, which is why only the last one is compared.
        ui.log.clear();
        ui.steps = 0;
        measdata::OnExportPQ(ui, kSource);
        EXPECT_EQ(Output("Q1.pqi"), Expected(c.order));
        EXPECT_EQ(BoxTexts().back(), kPqDone);
        EXPECT_EQ(ui.log, (Lines{"created", "range 0 9", "step 1", "title Daten exportieren f\xFCr TALMIR PQ", "show",
                                 "hide", "deleted"}));
        // The step count is the same for one pass and for several, and it fills the range of 0 to
        // 9.
        EXPECT_EQ(ui.steps, 9);
    }
}

TEST_F(PqExportTest, ValuesWithoutChannelRecordGetNoSection)
{
    // Type 402 has a value but no channel record: it gets no section and does not stop the export.
    // The expected 600 is the default of Channel(), the 230 V come from Device().
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {Channel(400, 0), Channel(400, 1)},
                   {Value(402, 0, 50.0, Dec9(9, 30, 0)), Value(400, 0, 230.5, Dec9(9, 47, 31)),
                    Value(400, 1, 231.0, Dec9(9, 47, 31))});
    ExportDataPQ::SetListLimit(0);  // one channel per pass
    measdata::OnExportPQ(ui, kSource);
    Lines lines = kHeader;
    lines.insert(lines.end(), {"", "", "[SLOWVOLTL1]", "ContainsEvents = 0", "", "NominalValue = 230 V", "",
                               "AvgTime = 600", "9.12.2026 09:47:31\t230.5", "", "", "[SLOWVOLTL2]",
                               "ContainsEvents = 0", "", "NominalValue = 230 V", "", "AvgTime = 600",
                               "9.12.2026 09:47:31\t231"});
    EXPECT_EQ(Output("Q1.pqi"), CrLf(lines));
    EXPECT_EQ(BoxTexts(), Lines{kPqDone});
}

TEST_F(PqExportTest, FailuresEndTheCommand)
{
    struct Case {
        const char* what;
        std::vector<MeasDataElem> channels;
        std::vector<MeasDataElem> values;
        bool blockFile;
    };
    const Case cases[] = {
        {"device without channel records: no writer, no file", {}, {Value(400, 0, 230.5, Dec9(9, 47, 31))}, false},
        {"no value in DATA.kqv", {Channel(400, 0)}, {}, false},
        {"file cannot be created", {Channel(400, 0)}, {Value(400, 0, 230.5, Dec9(9, 47, 31))}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps an earlier case's output from being taken for its own.
        // chosenFile has to be set along with paths, or the command would still be given the
        // previous file.
        plat::testing::TempDir folder;
        paths = PathsIn(folder.Path());
        ui.chosenFile = paths.data;
        WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), c.channels, c.values);
        const std::string pqi = folder.File("Q1.pqi");
        // A directory that already has the output's name makes creating the file fail.
        if (c.blockFile)
            std::filesystem::create_directory(pqi);
        plat::testing::MessageBoxRecorder recorder;
        measdata::OnExportPQ(ui, kSource);
        ASSERT_EQ(recorder.Boxes().size(), 1u);
        // The literal is split after \xF6 because the two letters f that follow are hex digits and
        // would be read as part of the escape.
        EXPECT_EQ(recorder.Boxes()[0].text,
                  c.blockFile ? "Die Datei \n" + pqi + " \nkann nicht ge\xF6" "ffnet werden." : kNoValues);
        EXPECT_EQ(recorder.Boxes()[0].type, MB_ICONEXCLAMATION | MB_OK);
        // Asks for a regular file rather than for mere existence, since in the blocked case the
        // directory of that name is there.
        EXPECT_EQ(std::filesystem::is_regular_file(pqi), false);
    }
}

}  // namespace
