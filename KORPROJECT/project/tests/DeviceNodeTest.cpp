// A device node bound to a device of the device library.

#include "ProjectFixture.h"

#include "KORPROJECT/project/TreeCtrl.h"
#include "Lib/device/KorDevice.h"

#include <vector>

namespace {

// Exercises a project tree node that holds a device of the device library: its lifetime, its name
// and paths, the connection kind it reports, and tree expansion. The first two tests reach the
// device both through the node and through the manager's handle lookup, so they see both sides
// agree. The expansion test replaces the tree control with one that records its calls.
class DeviceNodeTest : public projecttest::ProjectTest {
protected:
    VkDeviceMgr& Manager() { return *DeviceMgr::Instance()->GetDeviceMgr(0); }
};

TEST_F(DeviceNodeTest, ANodeOwnsItsDeviceAndLendsItItsName)
{
    NvDevice& node = AddDevice(Master(), "Q1");
    ASSERT_NE(node.GetDevice(), nullptr);
    EXPECT_EQ(Manager().GetDevice(node.GetDeviceHandle()), node.GetDevice());
    EXPECT_EQ(node.GetDevice()->GetName(), "Q1");
    node.SetName("Q2");
    EXPECT_EQ(node.GetDevice()->GetName(), "Q2");
    EXPECT_EQ(node.GetFolderName(), "DEV1");
    EXPECT_EQ(node.GetExportPath("/p/Netz"), "/p/Netz/DEV1/DEV1");
    EXPECT_EQ(node.GetLayoutPath("/p/Netz"), "/p/Netz/DEV1/DEV1.lay");

    // Read while the node lives, since the lookup after the delete needs it. RemoveChild only
    // detaches the node; the delete then takes the device out of the manager.
    const uint32_t handle = node.GetDeviceHandle();
    Master().RemoveChild(&node);
    delete &node;
    EXPECT_EQ(Manager().GetDevice(handle), nullptr);

    NvDevice unbound;
    EXPECT_EQ(unbound.GetDevice(), nullptr);
    EXPECT_EQ(unbound.GetCommType(), 0);
}

TEST_F(DeviceNodeTest, OnlyConnectionKindsOneToThreeAreReported)
{
    NvDevice& node = AddDevice(Master(), "Q1");
    KorDevice& device = *node.GetDevice();
    device.SetConnectionCfgToPar();
    // Proves the device really has this kind, so the 0 below comes from the node's own filter.
    ASSERT_EQ(device.GetCommType(), ConnTypeFixedSerial);
    EXPECT_EQ(node.GetCommType(), 0);
    device.SetConnectionCfgToNormal();
    ASSERT_EQ(device.GetCommType(), ConnTypeSerial);
    EXPECT_EQ(node.GetCommType(), ConnTypeSerial);
}

class RecordingTree : public CTreeCtrl {
public:
    bool Expand(HTREEITEM item, unsigned code) override
    {
        expanded.push_back(item);
        return code == TVE_EXPAND;
    }
    std::vector<HTREEITEM> expanded;
};

TEST_F(DeviceNodeTest, ExpandOpensTheWholeSubtree)
{
    int items[4];
    Master().SetTreeItem(&items[0]);
    NvNode& node = AddNode(Master(), "N");
    node.SetTreeItem(&items[1]);
    auto* device = new NvDevice;
    node.AddChild(device);
    device->SetTreeItem(&items[2]);
    RecordingTree tree;
    Master().Expand(tree);
    // Parents come before their children.
    EXPECT_EQ(tree.expanded, (std::vector<HTREEITEM>{&items[0], &items[1], &items[2]}));
}

}  // namespace
