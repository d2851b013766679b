/*
 * Checks how a tree of components configures itself, registers its data with the manager, opens
 * frames and passes export, send and receive on to its children. The leaves take a Behaviour that
 * makes chosen steps fail and write their calls to a shared log, so a test can see both the result
 * and which children were reached. Data is registered by Initialize followed by Configure, in that
 * order, and disappears from the manager when the tree is destroyed.
 */
#include "CfgTestTree.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "VASKO32/entry/Resources.h"

#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

class CfgComponentTest : public ::testing::Test {
protected:
    // A container "Device" with the leaves "First" and "Second".
    Ctr* MakeTree(Behaviour first = {}, Behaviour second = {})
    {
        auto* root = new Ctr(&manager, "Device");
        root->Add(new Leaf(&manager, "First", &log, first));
        root->Add(new Leaf(&manager, "Second", &log, second));
        tree.reset(root);
        return root;
    }
    // The cast holds just for trees from MakeTree, whose children are leaves; the index is not
    // checked.
    Leaf* Child(int index) { return static_cast<Leaf*>(tree->GetChildren()[index]); }

    XCfgManager manager;
    FakeFactory factory;
    CallLog log;
    // Declared last and so destroyed first, while the manager and the log its components point to
    // still exist.
    std::unique_ptr<Ctr> tree;
};

TEST_F(CfgComponentTest, ComponentWithoutDataStaysUnconfiguredWhileSiblingsConfigure)
{
    struct Case {
        const char* what;
        Behaviour first;
    };
    // Each row makes a different step fail; either way the first leaf must end up without data and
    // the second must not notice.
    const Case cases[] = {
        {"no data manager", {.makeData = false}},
        {"no storage", {.makeStorage = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ctr* root = MakeTree(c.first);
        root->Initialize();
        root->Configure("dev.ini", 0);

        EXPECT_EQ(Child(0)->GetCfgData(), nullptr);
        ASSERT_NE(Child(1)->Data(), nullptr);
        EXPECT_EQ(Child(1)->Data()->GetManager(), &manager);
        EXPECT_EQ(Child(1)->Data()->GetName(), "Second");
        EXPECT_EQ(root->Data()->GetChildren(), std::vector<XCfgData*>{Child(1)->Data()});
        EXPECT_EQ(manager.GetDynList(), std::vector<XCfgData*>{root->Data()});
        // The manager is shared by the rows, so the tree has to go before the next one is built.
        tree.reset();
        EXPECT_TRUE(manager.GetDynList().empty()) << "a destroyed tree unregisters";
    }
}

TEST_F(CfgComponentTest, ConfigureRegistersOnceAndThenOnlyOpensFrames)
{
    manager.SetFrameFactory(&factory);
    Ctr* root = MakeTree();
    root->Initialize();
    root->Configure("first.ini", 0);
    root->Configure("second.ini", 1);
    root->Configure("third.ini", 1);

    ASSERT_EQ(manager.GetDynList().size(), 1u);
    EXPECT_EQ(root->Data()->GetChildren().size(), 2u);
    // The second argument of Configure decides about the frame: the call with 0 opens none, the
    // two with 1 open one each. The last frame therefore carries the title "third.ini", while the
    // data stays registered once.
    ASSERT_EQ(factory.frames.size(), 2u);
    const FakeFrame& frame = *factory.frames[1];
    EXPECT_TRUE(frame.deviceFrame);
    EXPECT_EQ(frame.root, root->Data());
    EXPECT_EQ(frame.title, "third.ini");
    EXPECT_EQ(manager.GetHDlg(), &frame);
    EXPECT_EQ(frame.expanded, std::vector<XCfgData*>{root->Data()});
}

TEST_F(CfgComponentTest, GetCompFindsOwnNameFirstThenChildrenDepthFirst)
{
    // Both repeated names are deliberate. The root must win over its child "Same", and the "Deep"
    // inside "Inner" must be found before the later sibling, because a subtree is searched to its
    // end first.
    auto* root = new Ctr(&manager, "Same");
    auto* inner = new Ctr(&manager, "Inner");
    inner->Add(new Leaf(&manager, "Deep", &log));
    root->Add(inner);
    root->Add(new Leaf(&manager, "Same", &log));
    root->Add(new Leaf(&manager, "Deep", &log));
    tree.reset(root);

    EXPECT_EQ(root->GetComp("Same"), root);
    EXPECT_EQ(root->GetComp("Inner"), inner);
    EXPECT_EQ(root->GetComp("Deep"), inner->GetChildren()[0]);
    // Names are compared with regard to case.
    EXPECT_EQ(root->GetComp("deep"), nullptr);
    EXPECT_EQ(root->GetComp("Unknown"), nullptr);
}

TEST_F(CfgComponentTest, ContainerOperationsStopAtFirstFailure)
{
    // Children: A fine, B without data (would fail), C fails, D fine.
    const auto build = [this] {
        auto* root = new Ctr(&manager, "Device");
        root->Add(new Leaf(&manager, "A", &log));
        root->Add(new Leaf(&manager, "B", &log,
                           {.hasConfigData = 0, .exportResult = 1, .sendResult = 0,
                            .receiveResult = 0}));
        root->Add(new Leaf(&manager, "C", &log,
                           {.exportResult = 0, .sendResult = 0, .receiveResult = 0}));
        root->Add(new Leaf(&manager, "D", &log));
        tree.reset(root);
    };
    struct Case {
        const char* what;
        int (*run)(Ctr&);
        CallLog calls;
    };
    // Export asks B as well, which succeeds, and stops at C. Send and receive skip B because it
    // has no configuration data, although its result would be a failure. D is not reached in any
    // row.
    const Case cases[] = {
        {"export", [](Ctr& c) { return c.Export("x.ini"); }, {"A:export", "B:export", "C:export"}},
        {"send", [](Ctr& c) { return c.SendCfgPar(nullptr); }, {"A:send", "C:send"}},
        {"receive", [](Ctr& c) { return c.ReceiveCfgPar(nullptr); }, {"A:receive", "C:receive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        // Cleared after building, so that the log holds just the calls of the operation under
        // test.
        log.clear();
        EXPECT_EQ(c.run(*tree), 0);
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(CfgComponentTest, ContainerWithoutConfigDataSendsNothing)
{
    // Both leaves would fail if they were asked, so a result of 1 with an empty log shows that
    // they were skipped.
    const Behaviour noData{.hasConfigData = 0, .sendResult = 0, .receiveResult = 0};
    Ctr* root = MakeTree(noData, noData);
    EXPECT_EQ(root->SendCfgPar(nullptr), 1);
    EXPECT_EQ(root->ReceiveCfgPar(nullptr), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(CfgComponentTest, WithoutFrameFactoryConfigureSaysTheFrameCannotStart)
{
    // Records the message box, so that its text and type can be checked below.
    plat::testing::MessageBoxRecorder boxes;
    Ctr* root = MakeTree();
    root->Initialize();
    root->Configure("dev.ini", 1);

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Fataler Fehler: Der Konfigurationdialog kann nicht gestartet werden!");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
    EXPECT_TRUE(manager.GetFrames().empty());
    EXPECT_EQ(manager.GetHDlg(), nullptr);
    EXPECT_EQ(manager.GetDynList().size(), 1u) << "registered all the same";
}

}  // namespace
