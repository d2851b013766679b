// The texts a recorder with the reference settings must produce, byte for byte.

#include "Recorder.h"

#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using rectest::CrLfLines;

// Each test gets a recorder with the reference settings applied. AsciiText returns raw bytes, so
// comparisons include the CR LF line ends, and it leaves params.txt in the temporary folder; a
// test that reads that file by name must call it first.
class ConformanceTest : public plat::testing::TempDirTest {
protected:
    ConformanceTest() { recorder.SetConformanceSettings(); }

    std::string AsciiText()
    {
        const std::string file = tmp.File("params.txt");
        recorder.MakeASCIIParams(file);
        std::string bytes;
        plat::ReadWholeFile(file, bytes);
        return bytes;
    }

    rectest::Recorder recorder;
};

TEST_F(ConformanceTest, BasicSectionsFollowEachOther)
{
    // Searched as one block, so a blank line, an extra key or another order within the three
    // sections makes the test fail, while the text before and after stays open. Recording mode 2
    // is why both times appear.
    const std::string expected = CrLfLines({
        "[NetworkParameter]",
        "Type=2",
        "Frequency=50",
        "WithConvU=1",
        "ConvUPrim=20000",
        "ConvUSec=100",
        "WithConvI=1",
        "ConvIPrim=500",
        "ConvISec=5",
        "[GlobalMeasurement]",
        "FlickerMode=0",
        "PowerMode=0",
        "RecordingMode=2",
        "RecordingStart=09:12:2026:07:00",
        "RecordingStop=16:12:2026:07:00",
        "OverwriteMem=0",
        "BaseTimeUI=10",
        "BaseTime=1",
        "[BinaryOutput1]",
        "Mode=2",
        "Value=0.25",
        "[BinaryOutput2]",
        "Mode=8",
        "Value=0.9",
    });
    EXPECT_NE(AsciiText().find(expected), std::string::npos) << AsciiText();
}

TEST_F(ConformanceTest, ContinuousRecordingKeys)
{
    const std::string text = AsciiText();
    const std::string voltage =
        CrLfLines({"U=L12,L23,L31", "UMinMaxL12=0", "UMinMaxL23=0", "UMinMaxL31=0", "UTime=600"});
    const std::string current = CrLfLines({"I=L1,L3", "IMinMaxL1=0", "IMinMaxL3=0", "ITime=600",
                                           "P=SUM", "PMinMaxSUM=1", "PTime=60"});
    const size_t at = text.find("[ContinuousRecording]\r\n" + voltage + current);
    ASSERT_NE(at, std::string::npos) << text;
    const std::vector<std::string> keys =
        rectest::SectionLines(tmp.File("params.txt"), "ContinuousRecording");
    for (const std::string& line : keys)
        EXPECT_NE(line.rfind("SYM", 0), 0u) << line;
    const std::string flicker = "FS=L12,L23,L31\r\n";
    const std::string end =
        CrLfLines({"EPI=SUM", "EPITime=60", "ES=SUM", "ESTime=60", "[EventRecording]"});
    // Each search starts at the previous hit, which fixes the order of the keys. The
    // [EventRecording] header at the end of the last block shows that ESTime closes its section.
    const size_t fs = text.find(flicker, at);
    ASSERT_NE(fs, std::string::npos);
    EXPECT_NE(text.find(end, fs), std::string::npos) << text;
}

TEST_F(ConformanceTest, EventRecordingKeysAndVoltageRange)
{
    const std::string text = AsciiText();
    // ITHL3 and ITHSUM have no limits, yet their keys are written, with nothing after the equals
    // sign.
    EXPECT_NE(text.find(CrLfLines({"I=L1,L3,SUM", "ITHL1=10,30", "ITHL3=", "ITHSUM=", "ITime=1"})),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(CrLfLines({"HU=L12", "HUTime=1", "HUSet=3,5", "HUTH3=5,10", "HUTH5=6,12"})),
              std::string::npos)
        << text;

    rectest::Channels channels;
    recorder.Continuous(kStrVoltage).GetActiveChannelList(&channels.list, rectest::MakeChannel);
    // With an empty list the loop would check nothing and pass.
    ASSERT_FALSE(channels.list.empty());
    for (VkChannel* channel : channels.list) {
        EXPECT_EQ(channel->GetRange().Min(), 0.0);
        EXPECT_EQ(channel->GetRange().Max(), 32000.0);
    }
}

TEST_F(ConformanceTest, NewDeviceVoltageEventSectionHasItsFortyTwoKeys)
{
    rectest::Recorder fresh;
    const std::string file = tmp.File("device.kqd");
    ASSERT_EQ(fresh.Event(kStrVoltage).Export(file), 1);
    const std::vector<std::string> keys =
        rectest::SectionLines(file, "KorDistortionRecordingSpannung");
    // Two leading keys and 4 rows of 5 pairs make 2 + 4 * 5 * 2 = 42. Pair r_c starts at 2 + 2 *
    // (5 * r + c), so 0_4 is at 10 and 3_4 at 40.
    ASSERT_EQ(keys.size(), 42u);
    const std::vector<std::string> start(keys.begin(), keys.begin() + 6);
    EXPECT_EQ(start, (std::vector<std::string>{"RecordingMode=1,1,1,0", "Timebase=1",
                                               "TriggerValue0_0=207.", "UnitFactor0_0=1.",
                                               "TriggerValue0_1=161.", "UnitFactor0_1=1."}));
    EXPECT_EQ(keys[10], "TriggerValue0_4=2.3");
    EXPECT_EQ(keys[11], "UnitFactor0_4=1.");
    EXPECT_EQ(keys[40], "TriggerValue3_4=0.");
    EXPECT_EQ(keys[41], "UnitFactor3_4=1.");
}

TEST_F(ConformanceTest, ModemStringTravelsAsDeviceBytesAndBack)
{
    recorder.Interface().Storage().ModemInitString = "ATZ^MATE0^J";
    const std::string file = tmp.File("comm.txt");
    ASSERT_EQ(recorder.Interface().MakeCommParams(file), 1);
    std::string bytes;
    plat::ReadWholeFile(file, bytes);
    // ^M and ^J travel as 0D and 0A with the top bit set, 8D and 8A, which keeps them distinct
    // from the real line end. The literal is split because the A of ATE0 is a hex digit and would
    // extend the escape.
    const std::string line =
        "ModemInitString=ATZ\x8D"
        "ATE0\x8A\r\n";
    EXPECT_NE(bytes.find("\r\n" + line), std::string::npos);
    // Spells the same line byte by byte, so a slip in the split literal above would show.
    EXPECT_EQ(
        std::string("\x4d\x6f\x64\x65\x6d\x49\x6e\x69\x74\x53\x74\x72\x69\x6e\x67\x3d\x41\x54\x5a"
                    "\x8d\x41\x54\x45\x30\x8a\x0d\x0a"),
        line);

    rectest::Recorder fresh;
    fresh.Interface().ReadCommParams(file);
    EXPECT_EQ(fresh.Interface().Storage().ModemInitString, "ATZ^MATE0^J");
}

TEST_F(ConformanceTest, PrintLinesOfOutputOne)
{
    // The printed 0.25 is the number the ASCII text sends as Value for this output.
    EXPECT_EQ(rectest::PrintLinesOf(recorder.Output(1)),
              (std::vector<std::string>{
                  "Bin\xE4rausgang 1:", "  Ausgabe\t:\tWirkarbeit Bezug pro Impuls (kWh)",
                  "  kWh/Impuls\t:\t0.25"}));
}

}  // namespace
