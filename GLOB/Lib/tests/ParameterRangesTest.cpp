// Numbers that no settings page would accept, in a parameter file or in a
// recorder's parameter text: the setting keeps its default, and one log line
// names key and value.

#include "DeviceFixture.h"
#include "Recorder.h"

#include "Lib/device/KorDevice.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using plat::testing::TempDir;

// Logging goes to a file in the test's own temporary directory from construction to destruction.
// The log grows over all cases of one test, so a key and value pair may be used only once where
// exactly one line is expected.
class ParameterRanges : public plat::testing::TempDirTest {
protected:
    ParameterRanges() { vasko32::EnableLogOutput(tmp.File("log.txt").c_str()); }
    ~ParameterRanges() override { vasko32::DisableLogOutput(); }

    // The log lines that name the key with the value.
    size_t LoggedLines(const std::string& key, const std::string& value)
    {
        const std::string log = TempDir::Read(tmp.File("log.txt"));
        // The blank at the end keeps a value from matching a longer one: "NetMode=1 " is not found
        // in "NetMode=12 ".
        const std::string named = key + "=" + value + " ";
        size_t count = 0;
        for (size_t at = log.find(named); at != std::string::npos; at = log.find(named, at + 1))
            ++count;
        return count;
    }
    // The value a device writes for the key after importing a new device's
    // file in which the key holds the value.
    std::string Imported(const std::string& section, const std::string& key, const std::string& value)
    {
        // The value takes a full round trip: a new device exports its defaults, one key is
        // overwritten, a second device imports the file and exports again, and the key is read
        // from that second file. A refused value thus shows up as the default the second device
        // kept.
        const std::string file = tmp.File("in.kqd"), saved = tmp.File("out.kqd");
        KorDevice made;
        // Export reports success with a nonzero value, unlike the comm calls, where success is
        // kOk.
        EXPECT_NE(made.Export(file), 0);
        EXPECT_TRUE(plat::WritePrivateProfileString(section, key, value, file));
        KorDevice device;
        device.Import(file);
        EXPECT_NE(device.Export(saved), 0);
        EXPECT_TRUE(std::isfinite(device.GetNominalVoltage()));
        return plat::GetPrivateProfileString(section, key, "", saved);
    }

    devicetest::ConnectionManagerEnd managerEnd;
    // Points the registry directory into the temporary directory, so settings stored by one test
    // do not reach another.
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
};

// Reads the leading number and ignores the rest, so "12abc" gives 12, while "nan" gives a value
// that equals nothing, itself included.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Each case changes one key and names the number expected afterwards. The limits are tried from
// both sides where it matters: 280 is still a nominal voltage, 281 falls back to 230. For NetMode
// 65539 the wrapped value and the default are both 3, so only the log line tells a refusal from a
// wrap.
TEST_F(ParameterRanges, AParameterFileGivesOnlyValuesItsPageWouldAccept)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        double taken;
    } const cases[] = {
        {"KorPrConnection", "ConvVoltagePrimary", "nan", 1000},
        {"KorPrConnection", "ConvVoltagePrimary", "inf", 1000},
        {"KorPrConnection", "ConvVoltagePrimary", "-2147483649", 1000},
        {"KorPrConnection", "ConvVoltagePrimary", "1e23", 1000},
        {"KorPrConnection", "ConvVoltagePrimary", "20000", 20000},  // inside: taken
        {"KorPrConnection", "NominalVoltage", "0", 230},
        {"KorPrConnection", "NominalVoltage", "281", 230},
        {"KorPrConnection", "NominalVoltage", "280", 280},
        {"KorPrConnection", "ConvCurrentSecondary", "6.5", 1},
        {"KorPrConnection", "ConvCurrentPrimary", "-inf", 1000},
        {"KorPrConnection", "NetMode", "65539", 3},  // would wrap to 3 in 16 bits
        {"KorPrConnection", "NetMode", "-1", 3},
        {"KorPrConnection", "Frequency", "1.5", 1},
        {"KorBinaryOutput1", "cosphi", "1.5", 1},
        {"KorBinaryOutput1", "BinaryOpMode", "10", 1},
        {"KorBinaryOutput1", "Power", "nan", 0},
        {"KorDevConnection", "Baudrate", "1e23", 9600},
        {"KorDevConnection", "MaxBlockSize", "254", 512},
        {"KorCommon", "RecordingMode", "3", 0},
        {"KorCommon", "TimebaseContinuous", "33", 19},
        {"KorCommon", "FlickerMode", "12abc", 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.key) + "=" + c.value;
        EXPECT_EQ(Number(Imported(c.section, c.key, c.value)), c.taken) << what;
        // The expected count follows from the case itself: a value that was taken leaves no line,
        // a replaced one leaves exactly one. For "nan" the comparison is false, which rightly asks
        // for one line; "12abc" reads as 12, differs from the default 0 and asks for one as well.
        EXPECT_EQ(LoggedLines(c.key, c.value), Number(c.value) == c.taken ? 0u : 1u) << what;
    }
}

// Lists are judged entry by entry. In "1,nan,7,2" the two bad entries become 0 and their
// neighbours stay in place, and the short list "2,1" is filled up with zeros to four entries.
TEST_F(ParameterRanges, ListsAndRecordingsTakeOnlyTheirValues)
{
    const std::string file = tmp.File("new.kqd");
    KorDevice made;
    ASSERT_NE(made.Export(file), 0);
    const std::string section = "KorContinuousRecordingSpannung";
    // Makes sure the section name is one the device really writes; a misspelt one would only add a
    // new section that nobody reads.
    ASSERT_FALSE(plat::GetPrivateProfileString(section, "Timebase", "", file).empty());
    struct Case {
        const char* key;
        const char* value;
        const char* taken;
    } const cases[] = {
        {"Timebase", "nan", "19"},
        {"RecordingMode", "1,nan,7,2", "1,0,0,2"},
        {"RecordingMode", "2,1", "2,1,0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Imported(section, c.key, c.value), c.taken) << c.key << "=" << c.value;
    // Each refused entry is logged on its own, with the entry as the value and not the whole list.
    EXPECT_EQ(LoggedLines("RecordingMode", "nan"), 1u);
    EXPECT_EQ(LoggedLines("RecordingMode", "7"), 1u);
}

// The same rule for the text form: the device reads a recorder's text with bad numbers, writes its
// own text from what it took, and that text is read back key by key.
TEST_F(ParameterRanges, ARecordersTextGivesOnlyValuesItsPageWouldAccept)
{
    KorDevice device;
    const std::string text = tmp.File("recorder.txt");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"WithConvU", "1"}, {"ConvUPrim", "nan"}, {"ConvUSec", "inf"}, {"WithConvI", "1"},
             {"ConvIPrim", "1e23"}, {"ConvISec", "-2147483649"}})
        ASSERT_TRUE(plat::WritePrivateProfileString("NetworkParameter", key, value, text));
    ASSERT_TRUE(plat::WritePrivateProfileString("EventRecording", "U", "L1,L2,L3", text));
    ASSERT_TRUE(plat::WritePrivateProfileString("EventRecording", "UTHL1", "207,nan,inf,23", text));
    device.ReadASCIIParams(text);

    EXPECT_TRUE(std::isfinite(device.GetNominalVoltage()));
    ASSERT_TRUE(device.MakeASCIIParams(tmp.File("sent.txt")));
    const std::string sent = TempDir::Read(tmp.File("sent.txt"));
    // Searches the whole text, so a bad number that slipped into some other key would be found
    // too.
    EXPECT_EQ(sent.find("nan"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("inf"), std::string::npos) << sent;
    const auto value = [&](const char* section, const char* key) {
        return plat::GetPrivateProfileString(section, key, "", tmp.File("sent.txt"));
    };
    EXPECT_EQ(Number(value("NetworkParameter", "ConvUPrim")), 1000);
    EXPECT_EQ(Number(value("NetworkParameter", "ConvUSec")), 100);
    EXPECT_EQ(Number(value("NetworkParameter", "ConvIPrim")), 1000);
    EXPECT_EQ(Number(value("NetworkParameter", "ConvISec")), 1);
    // Unlike a RecordingMode list, the threshold list closes up: the two bad entries vanish and 23
    // moves from fourth to second place.
    EXPECT_EQ(value("EventRecording", "UTHL1"), "207,23");  // a threshold that is no number is none
    EXPECT_EQ(LoggedLines("ConvUPrim", "nan"), 1u);
    EXPECT_EQ(LoggedLines("ConvIPrim", "1e23"), 1u);
    EXPECT_EQ(LoggedLines("UTHL1", "inf"), 1u);
}

}  // namespace
