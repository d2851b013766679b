// A device's parameter file and texts, in a temporary folder under a fixed
// clock in Berlin.

#include "DeviceFixture.h"
#include "Recorder.h"

#include "Lib/commands/CongreteCommCmdInterface.h"
#include "Lib/conncfg/StatusLines.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace {

using namespace korqdev;
using plat::testing::ScopedEnv;
using plat::testing::TempDir;

constexpr std::time_t kMade = 1741352709;  // 2025-03-07 14:05:09 in Berlin

const std::string kSerialCom2 =
    "[KorPCConnection]\r\nConnection=2\r\nAddress=5\r\nPortNr=2\r\nBaudRate=19200\r\n";

// The lines of an INI text, split at CR LF.
std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Continues two characters on, behind both CR and LF.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Berlin's time zone and the clock at kMade, before any device is made.
class BerlinAtMade {
public:
    // The zone is set by the member's initializer, so tzset picks it up here.
    BerlinAtMade()
    {
        tzset();
        plat::SetClock([] { return kMade; });
    }
    // Resets the clock, then ends the zone before tzset reads the environment again. Leaving that
    // to the member's own destruction would come too late for tzset.
    ~BerlinAtMade()
    {
        plat::SetClock({});
        zone.reset();
        tzset();
    }

private:
    std::unique_ptr<ScopedEnv> zone = std::make_unique<ScopedEnv>("TZ", "Europe/Berlin");
};

// The order of the members matters: clock stands before device because a new device takes its
// transfer start from the clock, and tests compare that time to the second.
class KorDeviceFilesTest : public plat::testing::TempDirTest {
protected:
    KorDeviceFilesTest()
    {
        oldSink = SetStatusLineSink([this](const std::string& line) { statusLines.push_back(line); });
    }
    // The installed sink captures this fixture, so it must not stay in place once the fixture is
    // gone.
    ~KorDeviceFilesTest() override { SetStatusLineSink(oldSink); }

    // The device's ASCII text as the send command transfers it.
    std::string AsciiText(KorDevice& device, const std::string& name = "params.txt")
    {
        EXPECT_TRUE(device.MakeASCIIParams(tmp.File(name)));
        return TempDir::Read(tmp.File(name));
    }

    devicetest::ConnectionManagerEnd managerEnd;
    BerlinAtMade clock;
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    StatusLineSink oldSink;
    std::vector<std::string> statusLines;
    KorDevice device;
};

// The text is compared as a whole, so the order of keys, the number formats such as "230." and the
// line ends are all fixed by it.
TEST_F(KorDeviceFilesTest, ANewDeviceWritesTheRecordersTextByteForByte)
{
    const std::string expected = rectest::CrLfLines({
        "[NetworkParameter]", "Type=3", "Frequency=50", "WithConvU=0", "NomVolt=230.", "WithConvI=0",
        "[GlobalMeasurement]", "FlickerMode=0", "PowerMode=0", "RecordingMode=0", "OverwriteMem=0",
        "BaseTimeUI=10", "BaseTime=1",
        "[BinaryOutput1]", "Mode=1",
        "[BinaryOutput2]", "Mode=9",
        "[ContinuousRecording]", "U=L1,L2,L3", "UMinMaxL1=0", "UMinMaxL2=0", "UMinMaxL3=0", "UTime=600",
        "SYMU=ON", "SYMUMinMaxON=0", "SYMUTime=600", "FS=L1,L2,L3", "FSTime=600", "FL=L1,L2,L3",
        "FLTime=7200", "HU=L1,L2,L3", "HUMinMaxL1=0", "HUMinMaxL2=0", "HUMinMaxL3=0", "HUTime=600",
        "HUSet=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,"
        "34,35,36,37,38,39,40",
        "THDU=L1,L2,L3", "THDUMinMaxL1=0", "THDUMinMaxL2=0", "THDUMinMaxL3=0", "THDUTime=600",
        "[EventRecording]", "U=L1,L2,L3", "UTHL1=207,161,92,23,2.3", "UTHL2=207,161,92,23,2.3",
        "UTHL3=207,161,92,23,2.3", "UTime=1", "f=ON", "fTHON=50.5,49.5", "fTime=10", "SYMU=ON",
        "SYMUTHON=2", "SYMUTime=1", "THDU=L1,L2,L3", "THDUTHL1=8", "THDUTHL2=8", "THDUTHL3=8",
        "THDUTime=600",
    });
    const std::string text = AsciiText(device);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 923u);
    EXPECT_EQ(SplitCrLf(text).size(), 58u);
    // Has to come before the next check, whose call builds the list with its 141 channels.
    EXPECT_EQ(device.GetChnCount(), 0) << "no list before the first demand";
    EXPECT_EQ(device.GetActiveChannelList()->size(), 141u);
}

// The first ten lines are compared literally; the Start among them is the fixed clock's time. The
// remainder is only counted, so a key added to or lost from the file shows up as a changed total.
TEST_F(KorDeviceFilesTest, ANewDevicesParameterFile)
{
    ASSERT_NE(device.Export(tmp.File("new")), 0);
    const std::vector<std::string> lines = SplitCrLf(TempDir::Read(tmp.File("new.kqd")));
    const std::vector<std::string> head = {
        "[KorPCConnection]", "Connection=0", "Address=3",
        "[DataTransfer]", "Start=07.03.2025 14:05:09", "Interval=1", "SizeRingBuffer=2",
        "[KorDevConnection]", "Password=30571946", "ModemInitString=EAY1L0D0X2X3=9^Y",
    };
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    size_t sections = 0, keys = 0;
    // Each line is either a section head or counted as a key, together 801 lines.
    for (const std::string& line : lines)
        ++(line.starts_with("[") ? sections : keys);
    EXPECT_EQ(sections, 32u);
    EXPECT_EQ(keys, 769u);
}

// Written, read into a new device and written again, every form stays the same.
class KorDeviceRoundTripTest : public KorDeviceFilesTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter false leaves the device new, true gives it changed settings. The changed form
    // is needed because a key that is not read back goes unnoticed while its value equals the
    // default.
    void SetUp() override
    {
        if (!GetParam())
            return;
        // Serial COM2 at 19200 with address 5 in a new device's file, then
        // the reference settings of the components.
        ASSERT_NO_FATAL_FAILURE(devicetest::WriteDeviceFile(
            tmp.File("serial.kqd"), {{"Connection", "2"}, {"Address", "5"}, {"PortNr", "2"}, {"BaudRate", "19200"}}));
        // Importing replaces the connection, so the description now names the port and the
        // address: COM 2 and 5.
        device.Import(tmp.File("serial.kqd"));
        ASSERT_EQ(device.GetDescription(), "COM 2 / 5");
        rectest::Recorder(device).SetConformanceSettings();
        // A reference into the device's own storage, so the two assignments below change what is
        // exported.
        auto& voltage = rectest::Recorder(device).Event(kStrVoltage).Storage();
        voltage.UnitFactor[0][0] = 1000;
        voltage.TriggerValue[0][0] = 20000;
    }

    KorDevice second;
};

// Export, import and export again must give identical files. A key that is written but not read
// would return with its default in the second file and differ there.
TEST_P(KorDeviceRoundTripTest, ParameterFile)
{
    ASSERT_NE(device.Export(tmp.File("a.kqd")), 0);
    second.Import(tmp.File("a.kqd"));
    ASSERT_NE(second.Export(tmp.File("b.kqd")), 0);
    EXPECT_EQ(TempDir::Read(tmp.File("a.kqd")), TempDir::Read(tmp.File("b.kqd")));
    EXPECT_EQ(second.GetDescription(), device.GetDescription());
}

// The same round trip for the text sent to the recorder, which covers fewer settings than the
// parameter file.
TEST_P(KorDeviceRoundTripTest, ParameterText)
{
    const std::string first = AsciiText(device, "a.txt");
    second.ReadASCIIParams(tmp.File("a.txt"));
    EXPECT_EQ(AsciiText(second, "b.txt"), first);
}

// Bool yields false and true, so each test above runs once with the new and once with the changed
// device.
INSTANTIATE_TEST_SUITE_P(NewAndChanged, KorDeviceRoundTripTest, ::testing::Bool());

// The comparison respects case: "upper.KQD" does not count as having the extension and gets a
// second one.
TEST_F(KorDeviceFilesTest, ExportAppendsTheExtensionUnlessTheNameEndsInItExactly)
{
    const struct {
        std::string name, written;
    } cases[] = {
        {"plain", "plain.kqd"},
        {"upper.KQD", "upper.KQD.kqd"},
        {"exact.kqd", "exact.kqd"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(device.Export(tmp.File(c.name)), 0) << c.name;
        EXPECT_TRUE(std::filesystem::exists(tmp.File(c.written))) << c.name;
    }
}

TEST_F(KorDeviceFilesTest, ExportFailsWhenTheFileCannotBeSaved)
{
    // A folder where the file should go: the save cannot replace it.
    std::filesystem::create_directory(tmp.File("taken.kqd"));
    // The extension is added first, so the save meets the folder "taken.kqd". Export reports the
    // failure as 0, and the folder is still there afterwards.
    EXPECT_EQ(device.Export(tmp.File("taken")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.File("taken.kqd")));
}

TEST_F(KorDeviceFilesTest, ExportFailsWhenTheConfigurationCannotBeWritten)
{
    devicetest::TestDevice records;
    // Makes the configuration refuse its part of the export, which has to fail the export as a
    // whole.
    records.UseRecords().exportWorks = false;
    EXPECT_EQ(records.Export(tmp.File("records")), 0);
}

TEST_F(KorDeviceFilesTest, ImportOfAMissingFileThrowsAndChangesNothing)
{
    // Kept to show that the failed import did not replace the configuration object.
    CConnectionCfg* before = device.GetConnectionCfg();
    try {
        device.Import(tmp.File("missing"));
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        // The exception names the file with the extension added, while the status line below shows
        // the name as it was given.
        EXPECT_EQ(e.m_strFileName, tmp.File("missing.kqd"));
    }
    EXPECT_EQ(device.GetConnectionCfg(), before);
    // The line is reported before the file is opened, so it appears although the import fails. The
    // umlaut is one byte, 0xE4, and not UTF-8.
    EXPECT_EQ(statusLines, std::vector<std::string>{"Ger\xE4t " + tmp.File("missing") + " importieren."});
}

// A serial connection is imported first so that falling back to none is a visible change.
TEST_F(KorDeviceFilesTest, ImportWithoutTransferTimingOrConnectionTakesTheDefaults)
{
    device.Import(tmp.Write("serial.kqd", kSerialCom2));
    ASSERT_EQ(device.GetCommType(), ConnTypeSerial);
    // Moves the clock one minute on, so a start of 14:06:09 can only come from the second import
    // and not from when the device was made.
    plat::SetClock([] { return kMade + 60; });

    device.Import(tmp.Write("bare.kqd", "[KorPCConnection]\r\nAddress=7\r\n"));
    EXPECT_EQ(device.GetCommType(), ConnTypeNone);
    EXPECT_EQ(device.GetCommCmdInterface()->GetInterfaceType(), CommCmdInterfaceNone);
    DataTransferInfo info;
    device.GetDataTransferInfo(info);
    EXPECT_EQ(info.Start, COleDateTime(2025, 3, 7, 14, 6, 9));
    // A missing section gives zeros, not the interval of 1 and the ring buffer size of 2 that a
    // new device has.
    EXPECT_EQ(info.Interval, 0);
    EXPECT_EQ(info.SizeRingBuffer, 0u);
}

// Dots mean day first, so 08.04.2026 is 8 April. Missing seconds count as zero and a missing time
// as midnight.
TEST_F(KorDeviceFilesTest, StartIsReadInItsFixedFormsAndElseIsNow)
{
    const struct {
        std::string text;
        COleDateTime start;
    } cases[] = {
        {"08.04.2026 09:10:11", {2026, 4, 8, 9, 10, 11}},
        {"08.04.2026 09:10", {2026, 4, 8, 9, 10, 0}},
        {"08.04.2026", {2026, 4, 8, 0, 0, 0}},
        {"2026-04-08T09:10:11", {2026, 4, 8, 9, 10, 11}},
        {"2026-04-08 09:10", {2026, 4, 8, 9, 10, 0}},
        {"3/7/2025 2:05:09 PM", {2025, 3, 7, 14, 5, 9}},  // another locale's: now
        {"", {2025, 3, 7, 14, 5, 9}},
    };
    for (const auto& c : cases) {
        device.Import(tmp.Write("start.kqd", "[DataTransfer]\r\nStart=" + c.text + "\r\nInterval=15\r\n"));
        DataTransferInfo info;
        device.GetDataTransferInfo(info);
        EXPECT_EQ(info.Start, c.start) << c.text;
        // The interval is taken even when the start beside it is not readable.
        EXPECT_EQ(info.Interval, 15);
    }
}

// The two texts do not overlap: the parameter text has no [Settings] section, and the
// communication text consists of that section alone.
TEST_F(KorDeviceFilesTest, TheTextsKeepTheSettingsApart)
{
    const std::string ascii = AsciiText(device);
    EXPECT_EQ(ascii.find("[Settings]"), std::string::npos);
    ASSERT_TRUE(device.MakeCommParams(tmp.File("comm.txt")));
    const std::vector<std::string> comm = SplitCrLf(TempDir::Read(tmp.File("comm.txt")));
    ASSERT_FALSE(comm.empty());
    EXPECT_EQ(comm.front(), "[Settings]");
    // Starts behind the first line, the one section head allowed.
    for (size_t i = 1; i < comm.size(); ++i)
        EXPECT_FALSE(comm[i].starts_with("[")) << comm[i];

    // Written straight into the storage, then carried by the file to a second device, which has to
    // report the same rate.
    rectest::Recorder(device).Interface().Storage().Baudrate = 38400;
    ASSERT_TRUE(device.MakeCommParams(tmp.File("comm.txt")));
    KorDevice other;
    other.ReadCommParams(tmp.File("comm.txt"));
    EXPECT_EQ(other.GetBaudrate(), 38400);
}

}  // namespace
