/*
 * Checks how the interface settings of a recorder model come out as printed lines, as settings
 * text and as a parameter file, and how they are read back. The tests either put values straight
 * into the storage behind recorder.Interface() and compare what the component prints or writes, or
 * write a small file and look at the storage after reading it. The fixture gives each test a fresh
 * recorder and a temporary folder, so what a test does not set is the model's default.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

class DeviceInterfaceTest : public plat::testing::TempDirTest {
protected:
    KorCfgDevConnectionDataStorage& Values() { return recorder.Interface().Storage(); }

    rectest::Recorder recorder;
};

TEST_F(DeviceInterfaceTest, PrintLinesByInterface)
{
    const Lines head{"Ger\xE4teverbindung:", "  Ger\xE4tekennwort\t:\t30571946",
                     "Ger\xE4teadresse\t:\t0", "  maximale Telegramml\xE4nge\t:\t512 Bytes"};
    struct Case {
        const char* interface;
        int32_t direct, autoSwitch;
        Lines tail;
    };
    // The tail depends on the interface and one flag: RS232 follows the direct-cable flag, RS485
    // the automatic switch, which adds a baud rate only when it is off. The last row pins a
    // case-sensitive comparison: rs232 is printed as a name but gets no further lines.
    const Case cases[] = {
        {"RS232",
         1,
         1,
         {"  Ger\xE4teanschlu\xDF\t:\tRS232", "  Baudrate\t:\t9600",
          "  Anschlu\xDF"
          "art\t:\tDirektverbindung"}},
        {"RS232",
         0,
         1,
         {"  Ger\xE4teanschlu\xDF\t:\tRS232", "  Baudrate\t:\t9600",
          "  Anschlu\xDF"
          "art\t:\tModem",
          "  Modem-Initstring\t:\tEAY1L0D0X2X3=9^Y"}},
        {"RS485",
         1,
         1,
         {"  Ger\xE4teanschlu\xDF\t:\tRS485", "  Automatisch auf Profibus umschalten\t:\tJa"}},
        {"RS485",
         1,
         0,
         {"  Ger\xE4teanschlu\xDF\t:\tRS485", "  Automatisch auf Profibus umschalten\t:\tNein",
          "  Baudrate\t:\t9600"}},
        {"rs232", 1, 1, {"  Ger\xE4teanschlu\xDF\t:\trs232"}},
    };
    for (const Case& c : cases) {
        Values().Interface = c.interface;
        Values().DirectCableConnection = c.direct;
        Values().AutomaticSwitchToProfibus = c.autoSwitch;
        Lines expected = head;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(rectest::PrintLinesOf(recorder.Interface()), expected) << c.interface << c.direct;
    }
}

TEST_F(DeviceInterfaceTest, MissingModemStringDiffersBetweenSettingsTextAndParameterFile)
{
    const std::string settings = tmp.File("comm.txt");
    ASSERT_TRUE(plat::WritePrivateProfileString("Settings", "Baudrate", "14400", settings));
    recorder.Interface().ReadCommParams(settings);
    EXPECT_EQ(Values().ModemInitString, "");
    EXPECT_EQ(recorder.Interface().GetBaudrate(), 14400u);
    EXPECT_EQ(Values().Password, "30571946");

    const std::string kqd = tmp.File("device.kqd");
    ASSERT_TRUE(plat::WritePrivateProfileString("KorDevConnection", "Interface", "RS485", kqd));
    recorder.Interface().Import(kqd);
    // The first half left this string empty and the baud rate at 14400, so both defaults seen here
    // come from Import, which fills in keys the file lacks.
    EXPECT_EQ(Values().ModemInitString, "EAY1L0D0X2X3=9^Y");
    EXPECT_EQ(Values().Interface, "RS485");
    EXPECT_EQ(Values().Baudrate, 9600u);
}

TEST_F(DeviceInterfaceTest, SettingsAndParameterFileKeysInOrder)
{
    // In the settings text a caret pair becomes one byte, the control code plus 0x80: ^M is 0x0D
    // and is written as 0x8D, ^J as 0x8A. The lone caret at the end stays, and the parameter file
    // keeps the carets as typed.
    Values().ModemInitString = "AT^M^J^";
    Values().Baudrate = 115200;
    const std::string settings = tmp.File("comm.txt");
    ASSERT_EQ(recorder.Interface().MakeCommParams(settings), 1);
    EXPECT_EQ(rectest::SectionLines(settings, "Settings"),
              (Lines{"Password=30571946", "ModemInitString=AT\x8D\x8A^", "MaxBlockSize=512",
                     "DirectCableConnection=1", "AutomaticSwitchToProfibus=1", "Baudrate=115200",
                     "Interface=RS232"}));
    const std::string kqd = tmp.File("device.kqd");
    ASSERT_EQ(recorder.Interface().Export(kqd), 1);
    EXPECT_EQ(rectest::SectionLines(kqd, "KorDevConnection"),
              (Lines{"Password=30571946", "ModemInitString=AT^M^J^", "MaxBlockSize=512",
                     "DirectCableConnection=1", "AutomaticSwitchToProfibus=1", "Baudrate=115200",
                     "Interface=RS232"}));
    EXPECT_EQ(recorder.Interface().IsConfigurable(), 0);
}

}  // namespace
