/*
 * Checks the manager's bookkeeping: which nodes stand in its lists, how nodes get their names, and
 * how frames are started and notified. Most tests register nodes and then compare the lists, the
 * nodes' parent and manager links, and what a FakeFrame recorded. A frame has to be opened before
 * the calls whose notifications are to be seen. The default map differs from the plain lists in
 * that it owns its nodes, so those are made with new.
 */
#include "CfgTestTree.h"

#include "PLATFORM/resources/LanguageResources.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "VASKO32/entry/Resources.h"

#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

const std::string kTitle = "Konfiguration \xE4ndern";  // string 3100

using Nodes = std::vector<XCfgData*>;

class CfgManagerTest : public ::testing::Test {
protected:
    // Opens a frame so that the manager has someone to notify.
    FakeFrame& OpenFrame()
    {
        // The factory must be set before Configure, which asks it for a frame when it is given
        // none. The reference returned stays valid because the factory owns the frame.
        manager.SetFrameFactory(&factory);
        manager.Configure(nullptr, nullptr, nullptr);
        return *factory.frames.back();
    }

    // Declared first and so destroyed last: the nodes and the factory's frames go while the
    // manager they point to still exists.
    XCfgManager manager;
    FakeFactory factory;
    XCfgData a{0, "A"}, b{0, "B"}, c{0, "C"}, d{0, "D"};
};

TEST_F(CfgManagerTest, RegisterPutsNodesAtTheTopOrUnderTheirParent)
{
    FakeFrame& frame = OpenFrame();
    EXPECT_EQ(manager.RegisterDyn(&a, nullptr, "Root"), 1);
    EXPECT_EQ(manager.RegisterDyn(&b, &a, nullptr), 1);
    EXPECT_EQ(manager.RegisterDef(&c, nullptr, "Default"), 1);

    EXPECT_EQ(manager.GetDynList(), Nodes{&a});
    EXPECT_EQ(manager.GetDefList(), Nodes{&c});
    EXPECT_EQ(a.GetChildren(), Nodes{&b});
    EXPECT_EQ(a.GetName(), "Root");
    EXPECT_EQ(b.GetName(), "B");
    EXPECT_EQ(c.GetName(), "Default");
    EXPECT_EQ(b.GetParent(), &a);
    for (XCfgData* node : {&a, &b, &c})
        EXPECT_EQ(node->GetManager(), &manager);
    // A registration reports the parent under which something changed, not the new node: null for
    // a and c at the top, &a for b.
    EXPECT_EQ(frame.notified, (Nodes{nullptr, &a, nullptr}));
}

TEST_F(CfgManagerTest, UnRegisterTakesOutTheWholeSubtree)
{
    FakeFrame& frame = OpenFrame();
    manager.RegisterDyn(&a, nullptr, nullptr);
    manager.RegisterDyn(&b, &a, nullptr);
    manager.RegisterDyn(&c, &b, nullptr);
    // The tree is now a with the children b and d, and c under b.
    manager.RegisterDyn(&d, &a, nullptr);

    EXPECT_EQ(manager.UnRegister(&a), 1);
    EXPECT_TRUE(manager.GetDynList().empty());
    for (XCfgData* node : {&a, &b, &c, &d}) {
        EXPECT_EQ(node->GetManager(), nullptr) << node->GetName();
        EXPECT_EQ(node->GetParent(), nullptr) << node->GetName();
        EXPECT_TRUE(node->GetChildren().empty()) << node->GetName();
    }
    // Children leave before their parent and siblings in order of registration: c, then b, then d,
    // and a last.
    EXPECT_EQ(frame.removed, (Nodes{&c, &b, &d, &a}));
    EXPECT_EQ(manager.UnRegister(&a), 0) << "registered nowhere";
}

TEST_F(CfgManagerTest, ReplacePutsTheNewNodeInPlaceOfTheOld)
{
    struct Case {
        const char* where;
        bool underParent;
    };
    for (const Case& where : {Case{"top", false}, Case{"under a parent", true}}) {
        SCOPED_TRACE(where.where);
        XCfgManager m;
        XCfgData parent(0, "P"), old(0, "Old"), replacement(0, "New"), child(0, "K"), other(0, "O");
        m.RegisterDyn(&parent, nullptr, nullptr);
        XCfgData* oldParent = where.underParent ? &parent : nullptr;
        m.RegisterDyn(&other, oldParent, nullptr);
        // The old node is registered last in its list, so its place is the back, where the
        // replacement is expected.
        m.RegisterDyn(&old, oldParent, nullptr);
        m.RegisterDyn(&child, &old, nullptr);

        EXPECT_EQ(m.Replace(&old, &replacement), &old);
        const Nodes& list = where.underParent ? parent.GetChildren() : m.GetDynList();
        EXPECT_EQ(list.back(), &replacement);
        // Under the parent the list holds other and the replacement. At the top, parent stands
        // there as well, which makes three.
        EXPECT_EQ(list.size(), where.underParent ? 2u : 3u);
        EXPECT_EQ(replacement.GetParent(), oldParent);
        EXPECT_EQ(replacement.GetManager(), &m);
        // The replacement takes over the children too, and their parent link has to follow, or
        // child would still point to the node taken out.
        EXPECT_EQ(replacement.GetChildren(), Nodes{&child});
        EXPECT_EQ(child.GetParent(), &replacement);
        EXPECT_EQ(old.GetManager(), nullptr);
        EXPECT_EQ(old.GetParent(), nullptr);
    }
}

TEST_F(CfgManagerTest, ReplaceOfAnUnregisteredNodeChangesNothing)
{
    manager.RegisterDyn(&b, &a, nullptr);  // a itself is in no list
    // Node a has a child but no place of its own, so there is nothing to replace. The call must
    // fail before it moves b over to c.
    EXPECT_EQ(manager.Replace(&a, &c), nullptr);
    EXPECT_TRUE(c.GetChildren().empty());
    EXPECT_EQ(c.GetManager(), nullptr);
    EXPECT_EQ(b.GetParent(), &a);
    EXPECT_EQ(a.GetChildren(), Nodes{&b});
}

TEST_F(CfgManagerTest, DefaultMapTakesEachIdOnce)
{
    auto* first = new XCfgData(0, "first");
    auto* second = new XCfgData(0, "second");
    auto* unnamed = new XCfgData(0, "unnamed");
    EXPECT_EQ(manager.SetDefCfgData(vasko32::kStrCfgTitle, first, nullptr), 1);
    // The id is taken, so second is refused and remains the test's to delete; the manager never
    // took it over.
    EXPECT_EQ(manager.SetDefCfgData(vasko32::kStrCfgTitle, second, nullptr), 0);
    // Registered under first, so the node is found in the map by its id but does not appear in the
    // top-level default list.
    EXPECT_EQ(manager.SetDefCfgData(4711, unnamed, first), 1);

    EXPECT_EQ(manager.GetDefCfgData(vasko32::kStrCfgTitle), first);
    EXPECT_EQ(manager.GetDefCfgData(4711), unnamed);
    EXPECT_EQ(manager.GetDefCfgData(1), nullptr);
    EXPECT_EQ(first->GetName(), kTitle);
    EXPECT_EQ(unnamed->GetName(), "") << "a missing string names it empty";
    EXPECT_EQ(manager.GetDefList(), Nodes{first});
    EXPECT_EQ(second->GetManager(), nullptr);
    delete second;

    // One node under a second id would be deleted twice.
    EXPECT_EQ(manager.SetDefCfgData(4712, first, nullptr), 0);
    EXPECT_EQ(manager.GetDefCfgData(4712), nullptr);
    EXPECT_EQ(manager.GetDefList(), Nodes{first});

    // Deletes first and unnamed, so neither pointer may be used after this call.
    manager.FreeAllDefCfgData();
    EXPECT_EQ(manager.GetDefCfgData(vasko32::kStrCfgTitle), nullptr);
    EXPECT_TRUE(manager.GetDefList().empty());
}

TEST_F(CfgManagerTest, OnlyAChangedNameNotifiesTheFrames)
{
    FakeFrame& frame = OpenFrame();
    manager.RegisterDyn(&a, nullptr, nullptr);
    // Drops the entry made by registering a, so that just the name changes are counted.
    frame.notified.clear();
    a.SetName("A");
    EXPECT_TRUE(frame.notified.empty());
    a.SetName("A2");
    // The braces pick the overload for a string id. This counts as a change too, and the frame is
    // told the renamed node itself, not its parent.
    a.SetName(uint16_t{3100});
    EXPECT_EQ(frame.notified, (Nodes{&a, &a}));
}

TEST_F(CfgManagerTest, StringIdNameShowsItsTextFromTheFirstLookOnAndKeepsIt)
{
    XCfgData node(0, "plain");
    node.SetName(uint16_t{vasko32::kStrCfgTitle});
    // This first look fetches the text and fixes it for the node, before the table below changes
    // the language.
    EXPECT_EQ(node.GetName(), kTitle);

    plat::ResourceTables table;
    table.strings[vasko32::kStrCfgTitle] = "Change configuration";
    plat::SetLanguageTable(vasko32::kModuleName, table);
    const std::string kept = node.GetName();
    // Named by the same id but first read while the translation is active, so this node gets the
    // translated text.
    XCfgData later(0, nullptr);
    later.SetName(uint16_t{vasko32::kStrCfgTitle});
    const std::string fresh = later.GetName();
    plat::SetLanguageTable(vasko32::kModuleName, {});

    EXPECT_EQ(kept, kTitle);
    EXPECT_EQ(fresh, "Change configuration");
}

TEST_F(CfgManagerTest, ConstructorNamesTheNode)
{
    struct Case {
        uint32_t id;
        const char* name;
        std::string expected;
    };
    // A given name wins over the id. Without a name the string of the id is used, and where there
    // is no such string, as for 4711 and 0, the name is \"XCfgData\".
    const Case cases[] = {
        {vasko32::kStrCfgTitle, "given", "given"},
        {vasko32::kStrCfgTitle, nullptr, kTitle},
        {4711, nullptr, "XCfgData"},
        {0, nullptr, "XCfgData"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XCfgData(c.id, c.name).GetName(), c.expected) << c.id;
    EXPECT_EQ(XCfgData(a).GetName(), "A");
}

TEST_F(CfgManagerTest, ConfigureStartsTheFrameWithTitleAndHelp)
{
    FakeFrame& plain = OpenFrame();
    EXPECT_FALSE(plain.deviceFrame);
    // No configuration file name is set yet, so the title is the built-in text; further down, the
    // file name takes its place.
    EXPECT_EQ(plain.title, kTitle);
    // A FakeFrame starts with other values, 0xFFFFFFFF and \"unset\", so 0 and the empty string
    // prove that Configure passed the help settings on.
    EXPECT_EQ(plain.helpId, 0u);
    EXPECT_EQ(plain.helpFile, "");

    manager.SetHelpID(77);
    manager.SetHelpFile("help.chm");
    manager.SetConfigFileName("device.ini");
    FakeFrame own(&manager, &a, false);
    // A frame handed in is used as it is, and the factory is not asked. It joins the list behind
    // the frame that is still open.
    manager.Configure(&a, nullptr, &own);
    EXPECT_EQ(own.title, "device.ini");
    EXPECT_EQ(own.helpId, 77u);
    EXPECT_EQ(own.helpFile, "help.chm");
    EXPECT_EQ(manager.GetFrames(), (std::vector<XCfgFrame*>{&plain, &own}));
    EXPECT_EQ(manager.GetHDlg(), &own);

    // End takes the frame off the manager's list while it still exists; it lives on this
    // function's stack.
    own.End();
    EXPECT_EQ(manager.GetFrames(), std::vector<XCfgFrame*>{&plain});
    EXPECT_EQ(manager.GetHDlg(), nullptr);
}

TEST_F(CfgManagerTest, WithoutFactoryConfigureSaysTheFrameCannotStart)
{
    plat::testing::MessageBoxRecorder boxes;
    manager.Configure(&a, nullptr, nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, vasko32::LoadResString(vasko32::kStrCfgFatal));
    EXPECT_TRUE(manager.GetFrames().empty());
}

TEST_F(CfgManagerTest, ProcessWideFactoryServesManagersWithoutTheirOwn)
{
    XCfgManager::SetDefaultFrameFactory(&factory);
    manager.Configure(&a, nullptr, nullptr);
    // The default factory is static and outlasts the fixture, so it is cleared before an assertion
    // can end the test. Otherwise later tests would find a pointer to a destroyed factory.
    XCfgManager::SetDefaultFrameFactory(nullptr);
    ASSERT_EQ(factory.frames.size(), 1u);
    EXPECT_EQ(factory.frames[0]->root, &a);
}

}  // namespace
