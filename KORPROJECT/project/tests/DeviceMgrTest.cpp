// The registry of device managers and its explicit end.

#include "KORPROJECT/project/DeviceMgr.h"
#include "VASKO32/device/VkDeviceMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the registry of device managers numbers its entries, finds them and deletes them when
// it is destroyed. Each NamedMgr adds its name to this list in its destructor, so the order can
// still be read once the managers are gone. Instance creates a new registry after a Destroy, so
// the test ends with one more Destroy.
std::vector<std::string> g_deleted;

class NamedMgr : public VkDeviceMgr {
public:
    explicit NamedMgr(std::string name) : m_name(std::move(name)) {}
    ~NamedMgr() override { g_deleted.push_back(m_name); }
    uint32_t CreateDevice(uint32_t) override { return 0; }
    std::string GetFileFilter() override { return {}; }
    uint32_t StartDataTransfer(VkDeviceList*) override { return 0; }
    uint32_t StopDataTransfer(VkDeviceList*) override { return 0; }

private:
    std::string m_name;
};

TEST(DeviceMgrRegistryTest, RegistersByIndexAndDeletesInThatOrderAtItsEnd)
{
    g_deleted.clear();
    DeviceMgr* registry = DeviceMgr::Instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(DeviceMgr::Instance(), registry);

    int index = -1;
    // A null manager is refused, yet index is still written: it goes from -1 to 0, the next free
    // place.
    EXPECT_FALSE(registry->AddDeviceMgr(nullptr, index));
    EXPECT_EQ(index, 0);
    // The test never deletes the two managers; the registry does so in Destroy.
    auto* first = new NamedMgr("first");
    auto* second = new NamedMgr("second");
    EXPECT_TRUE(registry->AddDeviceMgr(first, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(registry->AddDeviceMgr(second, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(registry->GetDeviceMgr(0), first);
    EXPECT_EQ(registry->GetDeviceMgr(1), second);
    EXPECT_EQ(registry->GetDeviceMgr(2), nullptr);
    EXPECT_EQ(registry->GetDeviceMgr(-1), nullptr);

    DeviceMgr::Destroy();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"first", "second"}));
    DeviceMgr::Destroy();  // nothing left to end
    EXPECT_EQ(g_deleted.size(), 2u);
    EXPECT_EQ(DeviceMgr::Instance()->GetDeviceMgr(0), nullptr);  // a new, empty one
    DeviceMgr::Destroy();
}

}  // namespace
