// The device as the main program calls it: its configuration and interface,
// its names, its nominal values and its print-out.

#include "DeviceFixture.h"
#include "Recorder.h"

#include "Lib/commands/CongreteCommCmdInterface.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/document/Document.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/print/Line.h"
#include "WVS/print/LinePrinter.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using plat::testing::ScopedEnv;

class KorDeviceTest : public plat::testing::TempDirTest {
protected:
    // A device whose configuration the file names.
    void ImportConnection(const std::string& keys)
    {
        // The keys are put under the section header, so a caller passes whole lines, each with its
        // own line break. An empty string still writes the section, only with nothing in it.
        device.Import(tmp.Write("device.kqd", "[KorPCConnection]\r\n" + keys));
    }

    // Members are destroyed in reverse order: the device goes first, then the registry setting,
    // and managerEnd last. Declaring the device above them would make it outlive both.
    devicetest::ConnectionManagerEnd managerEnd;
    // In place before the device is constructed, so the variable already points into the test's
    // own folder by then. tmp belongs to the base class and is therefore ready for this
    // initialiser.
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    KorDevice device;
};

TEST_F(KorDeviceTest, ANewDeviceHasNoConnectionAndCarriesNoCommand)
{
    EXPECT_EQ(device.GetName(), "KORVEN Q");
    EXPECT_EQ(device.GetCommType(), ConnTypeNone);
    ASSERT_NE(device.GetCommCmdInterface(), nullptr);
    EXPECT_EQ(device.GetCommCmdInterface()->GetInterfaceType(), CommCmdInterfaceNone);
    for (CommCmdTp command : {cmdOpen, cmdSendDevicePar, cmdDeviceState, cmdRestart, cmdRemoteStartTransmission})
        EXPECT_FALSE(device.CanExecuteCommand(command)) << command;
    EXPECT_EQ(device.ExecuteCommand(cmdOpen, true, nullptr), 0x4000Au);
    EXPECT_EQ(device.GetPassword(), "30571946");
    EXPECT_EQ(device.HasConfigData(), 0);
    EXPECT_STREQ(device.GetRuntimeClass()->m_base->m_name, "VkCfgCtr");
    // Creation by name needs the class registered under exactly this string. The new object comes
    // back as a plain CObject that the caller must delete, hence the unique_ptr and the cast that
    // proves its real type.
    const std::unique_ptr<CObject> made(CRuntimeClass::FromName("KorDevice")->CreateObject());
    EXPECT_NE(dynamic_cast<KorDevice*>(made.get()), nullptr);
    DataTransferInfo info;
    device.GetDataTransferInfo(info);
    EXPECT_EQ(info.Interval, 1);
    EXPECT_EQ(info.SizeRingBuffer, 2u);
}

TEST_F(KorDeviceTest, TheInterfaceFollowsTheConnectionType)
{
    // The types 1 to 5 each have their own interface. The explicit 0, the unknown number 7 and a
    // missing key must all end at the same "none" pair instead of failing the import.
    const struct {
        std::string connection;
        int type;
        CommCmdInterfaceTp kind;
    } cases[] = {
        {"Connection=1\r\n", ConnTypeProfibusDP, CommCmdInterfaceProfibusDP},
        {"Connection=2\r\n", ConnTypeSerial, CommCmdInterfaceSerial},
        {"Connection=3\r\n", ConnTypeModem, CommCmdInterfaceModem},
        {"Connection=4\r\n", ConnTypeRedirector, CommCmdInterfaceRedirector},
        {"Connection=5\r\n", ConnTypeFixedSerial, CommCmdInterfaceFixedSerial},
        {"Connection=0\r\n", ConnTypeNone, CommCmdInterfaceNone},
        {"Connection=7\r\n", ConnTypeNone, CommCmdInterfaceNone},
        {"", ConnTypeNone, CommCmdInterfaceNone},
    };
    // One device imports all the rows in turn, so every import must replace the type and the
    // interface left by the row before. The "none" rows follow the fixed serial one, where a
    // leftover interface would show.
    for (const auto& c : cases) {
        ImportConnection(c.connection);
        EXPECT_EQ(device.GetCommType(), c.type) << c.connection;
        EXPECT_EQ(device.GetCommCmdInterface()->GetInterfaceType(), c.kind) << c.connection;
    }
}

TEST_F(KorDeviceTest, ParametrisationCableComesAndGoesKeepingTheAddress)
{
    ImportConnection("Connection=2\r\nAddress=5\r\nPortNr=2\r\nBaudRate=19200\r\n");
    CConnectionCfg* serial = device.GetConnectionCfg();
    device.SetConnectionCfgToNormal();
    EXPECT_EQ(device.GetConnectionCfg(), serial) << "already normal";

    // The switch puts a fixed serial configuration in place of the imported one and carries the
    // address 5 over to it. The command interface has to change along with it.
    device.SetConnectionCfgToPar();
    CConnectionCfg* cable = device.GetConnectionCfg();
    EXPECT_EQ(device.GetCommType(), ConnTypeFixedSerial);
    EXPECT_EQ(device.GetCommCmdInterface()->GetInterfaceType(), CommCmdInterfaceFixedSerial);
    EXPECT_EQ(cable->GetAddress(), 5);
    // A repeated call must change nothing. The pointer is compared, since a newly made cable
    // configuration would have the same type and address.
    device.SetConnectionCfgToPar();
    EXPECT_EQ(device.GetConnectionCfg(), cable) << "already the cable";

    // The way back is judged by type, address and description, not by the pointer, so the test
    // does not ask for the same object as before. "COM 2 / 5" shows that the imported port
    // survived as well as the address.
    device.SetConnectionCfgToNormal();
    EXPECT_EQ(device.GetCommType(), ConnTypeSerial);
    EXPECT_EQ(device.GetCommCmdInterface()->GetInterfaceType(), CommCmdInterfaceSerial);
    EXPECT_EQ(device.GetConnectionCfg()->GetAddress(), 5);
    EXPECT_EQ(device.GetDescription(), "COM 2 / 5");
}

TEST_F(KorDeviceTest, DocumentNameIsTheTitleBeforeItsFirstDot)
{
    // Without a document the device's own name stands in. Once a document is set its title counts
    // even when it yields nothing: ".kqd" and "" both give an empty name, not "KORVEN Q".
    EXPECT_EQ(device.GetDocName(), "KORVEN Q");
    CDocument document;
    device.SetDocument(&document);
    const struct {
        std::string title, name;
    } cases[] = {{"Anlage.Nord.kqd", "Anlage"}, {"Anlage", "Anlage"}, {".kqd", ""}, {"", ""}};
    for (const auto& c : cases) {
        document.SetTitle(c.title);
        EXPECT_EQ(device.GetDocName(), c.name) << c.title;
    }
    EXPECT_EQ(device.GetDocument(), &document);
}

TEST_F(KorDeviceTest, NominalValuesComeFromTheNetworkParameters)
{
    // The reference leads into the device's own parameters, so each assignment below is seen by
    // the next getter call without an import.
    KorCfgPrConnectionDataStorage& network = rectest::Recorder(device).Network().Storage();
    // Mode 3 gives 230 V and mode 1 gives 230 V times the square root of 3, about 398.4 V. With
    // ConvU set, the primary voltage of 20000 is taken as it is. The frequency codes 1 and 2 stand
    // for 50 and 60 Hz, and 3 yields 0.
    const struct {
        int32_t netMode, convU, frequency;
        double voltage;
        int hertz;
    } cases[] = {
        {3, 0, 1, 230, 50},
        {1, 0, 2, 230 * 1.732050807569, 60},
        {1, 1, 3, 20000, 0},
    };
    for (const auto& c : cases) {
        network.NetMode = c.netMode;
        network.ConvU = c.convU;
        // Set in every row, also where ConvU is 0, to show that the primary voltage is ignored
        // there.
        network.ConvVoltagePrimary = 20000;
        network.Frequency = c.frequency;
        EXPECT_DOUBLE_EQ(device.GetNominalVoltage(), c.voltage) << c.netMode;
        EXPECT_EQ(device.GetNominalFrequency(), c.hertz) << c.frequency;
    }
}

// The blocks, the separators and the device interface's lines with its address.
TEST_F(KorDeviceTest, PrintOutOfANewDevice)
{
    ImportConnection("Connection=2\r\nAddress=7\r\nPortNr=2\r\n");
    LinePrinter printer(nullptr);
    device.GetPrintLinesPar(&printer);
    std::vector<std::string> lines;
    for (const auto& line : printer.GetLines())
        lines.push_back(line->GetText());
    // A separator is a line of one blank. The count covers the whole print-out, so a block added
    // or removed with its separator changes this number.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " "), 28);
    const auto continuous = std::find(lines.begin(), lines.end(), "kontinuierliche Messungen:");
    const auto event = std::find(lines.begin(), lines.end(), "Messungen bei St\xF6rung:");
    ASSERT_NE(continuous, lines.end());
    ASSERT_NE(event, lines.end());
    EXPECT_LT(continuous, event);

    // The expected lines come from the interface component itself, so the comparison checks that
    // its block stands first and unaltered, not how it is worded.
    const std::vector<std::string> interface = rectest::PrintLinesOf(rectest::Recorder(device).Interface());
    // Must hold before the range and the index below are formed, as both reach up to the separator
    // right after the interface block.
    ASSERT_GE(lines.size(), interface.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + interface.size()), interface);
    EXPECT_EQ(lines[interface.size()], " ");
    EXPECT_NE(std::find(interface.begin(), interface.end(), "Ger\xE4teadresse\t:\t7"), interface.end())
        << "the configuration's address";
}

TEST_F(KorDeviceTest, ConfiguringDropsTheActiveChannels)
{
    // Fills the list first. Without these 141 channels the zero after Configure would prove
    // nothing.
    device.Initialize();
    ASSERT_EQ(device.GetActiveChannelList()->size(), 141u);
    EXPECT_EQ(device.GetChnCount(), 141);
    device.Configure(tmp.File("device.kqd"), 0);
    EXPECT_EQ(device.GetChnCount(), 0);
}

}  // namespace
