// The demo project as the program and the simulated recorder get it.
#include "KORPROJECT/tools/korq-demo/DemoProject.h"

#include "COMM/ports/SysSerialPort.h"
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectFile.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "Lib/device/KorQDevCollection.h"
#include "Lib/device/TransferStartText.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/device/VkDeviceList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using plat::testing::TempDir;

// Gives each test a device manager, a key store and a project folder under a temporary directory.
// Tests call Prepare first and then Load, which reads the result back from disk instead of looking
// at objects left in memory.
class DemoProjectTest : public plat::testing::TempDirTest {
protected:
    // The manager has to be there before Prepare creates a device. The members are built before
    // this body runs, so the key store setting is already in force.
    DemoProjectTest()
    {
        int index = -1;
        DeviceMgr::Instance()->AddDeviceMgr(new KorQDevCollection, index);
    }
    // Members are destroyed only after this body, so without the explicit reset the loaded tree
    // would outlive its device manager.
    ~DemoProjectTest() override
    {
        loaded.reset();  // its devices go before the manager
        DeviceMgr::Destroy();
        CKorQDevConnectionmanager::CleanUp(true);
    }

    bool Prepare()
    {
        // Prepare keeps a text already in error when it finds no device, so a message from an
        // earlier run could pass for the new one.
        error.clear();
        return korqdemo::Prepare(folder, error);
    }
    // The saved project as the program opens it; its single device.
    NvDevice* Load()
    {
        // The returned node belongs to this tree and is valid until the next Load or the fixture's
        // end. Null also stands for more than one device, so the tests' null check covers the
        // count too.
        loaded = ProjectFile::Load(folder + "/Demo.prj");
        std::vector<NvComponent*> devices;
        loaded->CollectByClass(&NvDevice::runtimeClass, devices);
        return devices.size() == 1 ? static_cast<NvDevice*>(devices[0]) : nullptr;
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    plat::testing::MessageBoxRecorder boxes;
    // Not constant, because the failure test points it at a fresh directory for each case.
    std::string folder = tmp.File("demo");
    std::string error;
    std::unique_ptr<NvMaster> loaded;
};

TEST_F(DemoProjectTest, TheProjectHoldsOneDeviceOnCom1DueForItsFirstTransferAtOnce)
{
    // The two clock readings enclose the moment the device is created, which is when its transfer
    // start is set.
    const std::time_t before = plat::Now();
    ASSERT_TRUE(Prepare()) << error;
    const std::time_t after = plat::Now();

    NvDevice* node = Load();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(loaded->GetName(), "Master");
    EXPECT_EQ(node->GetParent(), loaded.get());
    EXPECT_EQ(node->GetName(), "Ger\xE4t 1");
    EXPECT_EQ(node->GetFolderName(), "DEV1");
    KorDevice* device = node->GetDevice();
    ASSERT_NE(device, nullptr);
    // A successful cast shows that the connection type survived saving and loading, not just the
    // import during Prepare.
    auto* serial = dynamic_cast<CSerialConnectionCfg*>(device->GetConnectionCfg());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->GetConnectionType(), ConnTypeSerial);
    EXPECT_EQ(serial->Settings().PortNr, 1);
    EXPECT_EQ(serial->Settings().Baudrate, 9600);
    EXPECT_EQ(serial->GetAddress(), 3);
    DataTransferInfo transfer;
    device->GetDataTransferInfo(transfer);
    // Prepare sets neither of these, so they show that the library's own values reach the file.
    EXPECT_EQ(transfer.Interval, 1);
    EXPECT_EQ(transfer.SizeRingBuffer, 2u);
    // The file keeps whole seconds of the local time.
    EXPECT_TRUE(transfer.Start >= korqdev::LocalDateTime(before - 1));
    // One second of slack on either side: with readings of 100 and 101, a start from 99 to 102
    // passes.
    EXPECT_TRUE(transfer.Start <= korqdev::LocalDateTime(after + 1));
    EXPECT_FALSE(TempDir::Read(folder + "/params.txt").empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The display of the device opens with the voltage meters and the harmonics.
TEST_F(DemoProjectTest, TheLayoutOpensTheVoltageMetersAndTheHarmonicsChart)
{
    ASSERT_TRUE(Prepare()) << error;
    NvDevice* node = Load();
    ASSERT_NE(node, nullptr);
    VkDeviceList list;
    // This is the handle of the device just loaded; the layout file holds the one the device had
    // during Prepare.
    list.Add(new VkDeviceInfo{0, node->GetDeviceHandle()});
    GrfxDlg dialog(DeviceMgr::Instance()->GetDeviceMgr(0), &list, false, nullptr, folder + "/Demo/DEV1/DEV1.lay");
    std::vector<std::pair<uint32_t, int>> shown;
    // Pairs each channel ID with its display kind. Comparing the vectors checks the order and the
    // number of elements as well.
    for (const auto& elem : dialog.Elements())
        shown.emplace_back(elem->GetChnGroup()->GetID(), elem->GetProxy()->GetDisplayKind());
    // The keys are spelled out here, not taken from the layout code, so a change to its table
    // shows up. The kinds come from each group's value type: 1 for the three voltages, 3 for the
    // harmonics.
    const std::vector<std::pair<uint32_t, int>> expected{
        {400u << 16 | 0, 1}, {400u << 16 | 1, 1}, {400u << 16 | 2, 1}, {500u << 16 | 1, 3}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A second run keeps the project and layout as the user left them and
// writes the parameter text of the project's device again.
TEST_F(DemoProjectTest, AnExistingProjectStaysAsItIs)
{
    ASSERT_TRUE(Prepare()) << error;
    const std::string project = TempDir::Read(folder + "/Demo.prj");
    // Stands for a layout the user has emptied. WriteLayout would store a count of 4, so a rewrite
    // could not go unnoticed.
    const std::string layout = tmp.Write("demo/Demo/DEV1/DEV1.lay", "[Indicators]\r\nNbOfIndicators=0\r\n");
    const std::string text = TempDir::Read(folder + "/params.txt");
    // Without this the first run's file would satisfy the last check even if the second run wrote
    // nothing.
    std::filesystem::remove(folder + "/params.txt");

    ASSERT_TRUE(Prepare()) << error;
    EXPECT_EQ(TempDir::Read(folder + "/Demo.prj"), project);
    EXPECT_EQ(TempDir::Read(layout), "[Indicators]\r\nNbOfIndicators=0\r\n");
    EXPECT_EQ(TempDir::Read(folder + "/params.txt"), text);
}

// Covers a folder that cannot be made and project files that cannot be used. In each case the
// message has to name the path concerned.
TEST_F(DemoProjectTest, AFolderOrProjectThatCannotServeFailsWithItsName)
{
    const struct {
        const char* name;
        const char* file;  // written before the run
        const char* bytes;
        const char* named;
    } cases[] = {
        {"a file in the folder's place", "demo", "x", "demo"},
        {"a project file of other bytes", "demo/Demo.prj", "no project", "Demo.prj"},
        {"an empty project file", "demo/Demo.prj", "", "Demo.prj"},
    };
    for (const auto& c : cases) {
        // A directory for each case, so that files left by one case cannot affect the next.
        TempDir own;
        folder = own.File("demo");
        // The project cases need the folder before their file can be written. In the first case
        // the file itself is called "demo", so the folder must not exist.
        if (std::string(c.file) == "demo/Demo.prj") std::filesystem::create_directory(folder);
        own.Write(c.file, c.bytes);
        EXPECT_FALSE(Prepare()) << c.name;
        // Prepare puts the project's path in front both when loading throws and when no device is
        // found, so the check holds whichever way an unusable file fails.
        EXPECT_NE(error.find(c.named), std::string::npos) << c.name << ": " << error;
    }
}

// The second mapping must replace the first, and the port is found with or without the trailing
// colon. COM2 has no entry in the fresh key store and still gets its default device, so mapping
// COM1 leaves it alone.
TEST_F(DemoProjectTest, Com1BecomesTheTerminal)
{
    ASSERT_TRUE(korqdemo::MapCom1("/dev/pts/77", error)) << error;
    EXPECT_EQ(CSysSerialPort::SystemDeviceName("COM1:"), "/dev/pts/77");
    ASSERT_TRUE(korqdemo::MapCom1("/dev/pts/5", error)) << error;
    EXPECT_EQ(CSysSerialPort::SystemDeviceName("COM1"), "/dev/pts/5");
    EXPECT_EQ(CSysSerialPort::SystemDeviceName("COM2"), "/dev/ttyS1");
}

}  // namespace
