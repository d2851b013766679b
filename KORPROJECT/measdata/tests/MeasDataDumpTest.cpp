/*
 * Checks the text dump of a recording: a heading, then one line per record, in a file named after
 * the device. The tests write a recording, run OnConvertMeasDataFile and look at the file and the
 * boxes. A successful dump shows no box, so an empty box list is part of the check.
 */
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/tests/ExportFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace measdata::testing;
using Lines = std::vector<std::string>;

class MeasDataDumpTest : public ExportFixture {};

TEST_F(MeasDataDumpTest, OneLinePerRecord)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {Channel(400, 0), Channel(1400, 2, 0)},
                   {Value(400, 0, 230.5, Dec9(9, 47, 31, 250)), Value(1400, 2, double(199.1f), Dec9(9, 48, 0, 7))});
    // Goes into the same pair as a second recording. The dump groups by kind of record, not by
    // recording: both devices, then the three channels, then the three values.
    WriteRecording(paths, kMeasNoSizeLimit, true, Device("Q1", 3, 1), {Channel(401, 1, 60)},
                   {Value(401, 1, 5.0, VkTime(0xFFFFFFF0u, 999))});  // seconds beyond 2038
    measdata::OnConvertMeasDataFile(ui);
    // A value line gives seconds, milliseconds and the number. 0xFFFFFFF0 prints unsigned as
    // 4294967280, and the decimal sign is a point although the fixture pins a comma for exports.
    EXPECT_EQ(Output("Q1.txt"), CrLf({"TALMIR Mgr", "DEVICE (vers.2) 3 Q1, NomU=230 NomF=50",
                                      "DEVICE (vers.1) 3 Q1, NomU=230 NomF=50", "CHN (400/0) MT=600",
                                      "CHN (1400/2) MT=0", "CHN (401/1) MT=60", "VAL (400/0) 1796809651 250 : 230.5",
                                      "VAL (1400/2) 1796809680 7 : 199.1", "VAL (401/1) 4294967280 999 : 5"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MeasDataDumpTest, DeviceNameIsMadeFitForAFileName)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("../x"), {}, {});
    measdata::OnConvertMeasDataFile(ui);
    EXPECT_EQ(Output("..^2fx.txt"), CrLf({"TALMIR Mgr", "DEVICE (vers.2) 3 ../x, NomU=230 NomF=50"}));
}

TEST_F(MeasDataDumpTest, EndsWithoutOutput)
{
    // No device record: silently nothing.
    tmp.Write("DEV3DIR.kqv", "");
    tmp.Write("DEV3DATA.kqv", "");
    measdata::OnConvertMeasDataFile(ui);
    EXPECT_TRUE(boxes.Boxes().empty());

    // A file that cannot be created: message 156, the command ends.
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {}, {});
    std::filesystem::create_directory(tmp.File("Q1.txt"));
    measdata::OnConvertMeasDataFile(ui);
    EXPECT_EQ(BoxTexts(), Lines{"Die Datei \n" + tmp.File("Q1.txt") + " \nkann nicht ge\xF6" "ffnet werden."});

    ui.chosenFile.reset();
    measdata::OnConvertMeasDataFile(ui);
    // Still the one box from before: without a chosen file the command ends before it meets the
    // blocked name again.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

}  // namespace
