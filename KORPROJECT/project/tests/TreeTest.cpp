// The component tree: ids, counting, collecting, finding, and what it tells
// the document.

#include "ProjectFixture.h"

#include <functional>
#include <vector>

namespace {

using projecttest::FakeDocument;

// Each test gets its own document, which owns a master named "Master". A component taken out of
// the tree is deleted by the test itself, since RemoveChild does not free it.
class TreeTest : public ::testing::Test {
protected:
    TreeTest()
    {
        document.Own(std::make_unique<NvMaster>());
        document.master->SetName("Master");
    }

    NvMaster& Master() { return *document.master; }

    // An explicit id is set after AddChild, because adding gives the component an id of its own;
    // an id of 0 keeps that one.
    template <class T>
    static T& Add(NvContainer& container, const std::string& name, uint32_t id = 0)
    {
        auto* component = new T;
        component->SetName(name);
        container.AddChild(component);
        if (id) component->SetId(id);
        return *component;
    }

    static std::vector<std::string> Names(const std::vector<NvComponent*>& components)
    {
        std::vector<std::string> names;
        for (NvComponent* component : components)
            names.push_back(component->GetName());
        return names;
    }

    FakeDocument document;
};

TEST_F(TreeTest, IdsAndCountsOfTheEdgeCases)
{
    // Each case runs on a fresh master without a document. An added component is expected to get
    // one more than the largest id then in the tree.
    const struct {
        const char* what;
        std::function<uint32_t(NvMaster&)> run;
        uint32_t expected;
    } cases[] = {
        {"a new master", [](NvMaster& m) { return m.GetId(); }, 0},
        {"first device", [](NvMaster& m) { return Add<NvDevice>(m, "A").GetId(); }, 1},
        {"a node next",
         [](NvMaster& m) {
             Add<NvDevice>(m, "A");
             return Add<NvNode>(m, "N").GetId();
         },
         2},
        {"a device in that node",
         [](NvMaster& m) {
             Add<NvDevice>(m, "A");
             return Add<NvDevice>(Add<NvNode>(m, "N"), "B").GetId();
         },
         3},
        {"removing the largest id and adding again reuses it",
         [](NvMaster& m) {
             Add<NvDevice>(m, "A");
             NvNode& node = Add<NvNode>(m, "N");
             // A is 1, N is 2 and B is 3; with B gone the largest id left is 2, so C gets 3 again.
             NvDevice& last = Add<NvDevice>(node, "B");
             node.RemoveChild(&last);
             delete &last;
             return Add<NvDevice>(node, "C").GetId();
         },
         3},
        {"a device dragged in a tree whose largest id is 5",
         [](NvMaster& m) {
             NvNode& from = Add<NvNode>(m, "N1");
             NvDevice& moved = Add<NvDevice>(from, "A");
             NvNode& to = Add<NvNode>(m, "N2");
             Add<NvDevice>(to, "B");
             Add<NvDevice>(to, "C");
             EXPECT_EQ(moved.GetId(), 2u);
             // The ids so far are N1 1, A 2, N2 3, B 4 and C 5, and the master reports the largest
             // of them as its own. A does not keep its 2 on the move: adding numbers it anew, as
             // 6.
             EXPECT_EQ(m.GetId(), 5u);
             from.RemoveChild(&moved);
             to.AddChild(&moved);
             return moved.GetId();
         },
         6},
        {"a node added to a loaded project with devices 1, 4, 7",
         [](NvMaster& m) {
             Add<NvDevice>(m, "A", 1);
             Add<NvDevice>(m, "B", 4);
             Add<NvDevice>(m, "C", 7);
             return Add<NvNode>(m, "N").GetId();
         },
         8},
        {"components of a master with two nodes of three devices, from 1",
         [](NvMaster& m) {
             for (const char* node : {"N1", "N2"}) {
                 NvNode& n = Add<NvNode>(m, node);
                 for (const char* device : {"A", "B", "C"})
                     Add<NvDevice>(n, device);
             }
             // The count is added to what the caller passes in: 1 to start with, 1 for the master,
             // 2 nodes and 6 devices make 10.
             int count = 1;
             m.CountComponents(count);
             return static_cast<uint32_t>(count);
         },
         10},
    };
    for (const auto& c : cases) {
        NvMaster master;
        EXPECT_EQ(c.run(master), c.expected) << c.what;
    }
}

TEST_F(TreeTest, DraggingANodeKeepsTheIdsOfItsDevices)
{
    NvNode& from = Add<NvNode>(Master(), "N1");
    NvNode& moved = Add<NvNode>(from, "N2");
    NvDevice& a = Add<NvDevice>(moved, "A");
    NvDevice& b = Add<NvDevice>(moved, "B");
    // N1 is 1, N2 is 2, A is 3 and B is 4. With N2 taken out, the largest id in the tree is 1, so
    // the new id must also take account of the subtree that comes in, or N2 would get 2, below its
    // own devices.
    from.RemoveChild(&moved);
    Master().AddChild(&moved);
    EXPECT_EQ(a.GetId(), 3u);
    EXPECT_EQ(b.GetId(), 4u);
    EXPECT_EQ(moved.GetId(), 5u);  // its own new id, larger than its subtree's
    EXPECT_EQ(moved.GetParent(), &Master());
    EXPECT_EQ(from.GetChildCount(), 0);
}

TEST_F(TreeTest, CollectsDepthFirstAndFindsOneLevelDeep)
{
    Add<NvDevice>(Master(), "A");
    NvNode& node = Add<NvNode>(Master(), "N");
    Add<NvDevice>(node, "B");
    Add<NvDevice>(Master(), "C");

    std::vector<NvComponent*> devices;
    Master().CollectByClass(&NvDevice::runtimeClass, devices);
    EXPECT_EQ(Names(devices), (std::vector<std::string>{"A", "B", "C"}));
    std::vector<NvComponent*> all;
    // The base class matches every component, the master included. A container comes after its
    // children, so N follows B and Master is last.
    Master().CollectByClass(&NvComponent::runtimeClass, all);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"A", "B", "N", "C", "Master"}));

    EXPECT_EQ(Master().FindByName("Master"), &Master());
    EXPECT_EQ(Master().FindByName("A")->GetName(), "A");
    // B sits inside N, one level too deep, and "a" fails because the case of letters counts.
    EXPECT_EQ(Master().FindByName("B"), nullptr);
    EXPECT_EQ(Master().FindByName("a"), nullptr);
}

TEST_F(TreeTest, AddingAndRemovingMarkTheDocumentModified)
{
    NvDevice& device = Add<NvDevice>(Master(), "A");
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(device.GetRoot(), &Master());

    document.modified = false;
    NvDevice stranger;
    Master().RemoveChild(&stranger);
    EXPECT_FALSE(document.modified);
    Master().RemoveChild(&device);
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(Master().GetChildCount(), 0);
    EXPECT_EQ(device.GetParent(), &Master());  // the caller decides where it goes
    delete &device;
}

TEST_F(TreeTest, TheChildCursorWalksTheChildrenOnce)
{
    Add<NvDevice>(Master(), "A");
    NvDevice& b = Add<NvDevice>(Master(), "B");
    std::vector<std::string> seen;
    for (NvComponent* child = Master().GetFirstChild(); child; child = Master().GetNextChild())
        seen.push_back(child->GetName());
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Master().GetNextChild(), nullptr);

    // GetFirstChild sets the container's cursor back to the start. Removing the child it stands at
    // must not leave it pointing there, since B is deleted afterwards.
    Master().GetFirstChild();
    Master().GetNextChild();  // at B
    Master().RemoveChild(&b);
    EXPECT_EQ(Master().GetNextChild(), nullptr);
    delete &b;
}

TEST_F(TreeTest, DataSavingFlagsTheWholeTree)
{
    NvNode& node = Add<NvNode>(Master(), "N");
    NvNode& inner = Add<NvNode>(node, "N2");
    EXPECT_TRUE(Master().StartDataSave(0));
    EXPECT_TRUE(Master().IsDataSaving());
    // N2 is two levels down, which shows that the flag goes beyond the master's direct children.
    EXPECT_TRUE(inner.IsDataSaving());
    Master().StopDataSave();
    EXPECT_FALSE(node.IsDataSaving());
    EXPECT_FALSE(inner.IsDataSaving());
}

}  // namespace
