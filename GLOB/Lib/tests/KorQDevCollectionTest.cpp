// The device manager: ids, file filter, starting and stopping several
// devices, its end, and the language it is made under.

#include "DeviceFixture.h"

#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorQDevCollection.h"
#include "Lib/entry/KorQDevEntry.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/device/VkDeviceList.h"

#include <gtest/gtest.h>

namespace {

using namespace devicetest;
using plat::testing::ScopedEnv;
using plat::testing::TempDir;

// Takes devices the test made.
class TestCollection : public KorQDevCollection {
public:
    using KorQDevCollection::AddDevice;
};

class KorQDevCollectionTest : public plat::testing::TempDirTest {
protected:
    // Tests here may switch the library to UK, which outlasts the test, so GR is set again for
    // those that follow. The body runs before the base class is destroyed, while tmp can still be
    // used.
    ~KorQDevCollectionTest() override { korqdev::detail::InitKorQDevFrom(tmp.Path(), "GR"); }

    // Only the id is filled in, since that is what ties a list entry to a device of the
    // collection.
    static void Add(VkDeviceList& list, uint32_t id)
    {
        auto* info = new VkDeviceInfo;
        info->m_id = id;
        list.Add(info);
    }

    // A device's parameter text.
    std::string AsciiText(KorDevice& device)
    {
        EXPECT_TRUE(device.MakeASCIIParams(tmp.File("params.txt")));
        return TempDir::Read(tmp.File("params.txt"));
    }

    // Declared first and so destroyed last, after the registry setting. Collections and devices
    // are locals of the tests and are gone before either.
    devicetest::ConnectionManagerEnd managerEnd;
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
};

TEST_F(KorQDevCollectionTest, KeepsNewDevicesUnderFreeIds)
{
    // An id of 0 leaves the choice to the collection, which starts at 1. A wanted id is kept while
    // it is free, and asking for 5 a second time moves on to 6.
    KorQDevCollection devices;
    EXPECT_EQ(devices.CreateDevice(0), 1u);
    EXPECT_EQ(devices.CreateDevice(5), 5u);
    EXPECT_EQ(devices.CreateDevice(5), 6u);
    EXPECT_EQ(devices.GetCount(), 3);
    EXPECT_NE(dynamic_cast<KorDevice*>(devices.GetDevice(6)), nullptr);
    EXPECT_EQ(devices.GetFileFilter(), "Dateityp KORVEN Q (*.kqd)|*.kqd||");
}

TEST_F(KorQDevCollectionTest, StartHidesFailuresAndStopReportsTheLast)
{
    TestCollection devices;
    VkDeviceList list;
    // The first and third device fail with different codes, so a stop that reported the first
    // failure would return 0x10005 and be noticed. Ids start at 1, hence the index id - 1.
    const DWORD stops[] = {0x10005, 0, 0x10007};
    for (uint32_t id = 1; id <= 3; ++id) {
        auto* device = new TestDevice;
        RecordCfg& cfg = device->UseRecords();
        // Every start fails, yet the call for the whole list has to return 0.
        cfg.startResult = 0x10001;
        cfg.stopResult = stops[id - 1];
        ASSERT_EQ(devices.AddDevice(device, id), id);
        Add(list, id);
    }
    EXPECT_EQ(devices.StartDataTransfer(&list), 0u);
    EXPECT_EQ(devices.StopDataTransfer(&list), 0x10007u);
}

// The devices go before the managers they release themselves to.
TEST_F(KorQDevCollectionTest, EndsItsDevicesThenTheConnectionManager)
{
    {
        // The inner block ends the collection, and its devices with it, before the reference count
        // is read.
        KorQDevCollection devices;
        for (int i = 0; i < 2; ++i) {
            auto* device = dynamic_cast<KorDevice*>(devices.GetDevice(devices.CreateDevice(0)));
            ASSERT_NE(device, nullptr);
            device->Configure(tmp.File("device.kqd"), 0);  // its pages register with the manager
        }
        EXPECT_EQ(CKorQDevConnectionmanager::GetInstance()->ConfigurationCount(), 2u);
        CKorQDevConnectionmanager::CleanUp(false);
    }
    EXPECT_EQ(CKorQDevConnectionmanager::ReferenceCount(), 0u);
}

// Display names follow the language; the recorder's text does not.
TEST_F(KorQDevCollectionTest, TheLanguageLeavesTheParameterTextAlone)
{
    // Its text is taken before the language changes and serves as the reference for the device
    // made under UK.
    KorDevice german;
    const std::string text = AsciiText(german);

    tmp.Write("KorQDevUK.lng", "[Strings]\r\n18812=Network\r\n");
    korqdev::detail::InitKorQDevFrom(tmp.Path(), "UK");
    // Made after the switch, because component names follow the language in force when a device is
    // made.
    KorQDevCollection devices;
    auto* device = dynamic_cast<KorDevice*>(devices.GetDevice(devices.CreateDevice(0)));
    ASSERT_NE(device, nullptr);
    // Proves that the table took effect. If the name were still German, equal parameter texts
    // would say nothing.
    ASSERT_NE(device->GetComp("Network"), nullptr);
    EXPECT_EQ(AsciiText(*device), text);
    // The network parameters must still be found by the device although their component now bears
    // another name.
    EXPECT_EQ(device->GetNominalFrequency(), 50);
}

}  // namespace
