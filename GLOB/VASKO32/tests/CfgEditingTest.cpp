/*
 * Checks how edits of configuration values are kept or undone, and how a failed range check is
 * found and shown. The fixture builds a container with two leaves, and the tests write straight
 * into a data manager's values between calls of Dialog, Update, DeleteDialog and Canceled. The
 * last two tests need no tree: they format VkCfgDataCheck messages, which a recorder catches in
 * place of real message boxes.
 */
#include "CfgTestTree.h"

#include "PLATFORM/resources/LanguageResources.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "VASKO32/entry/Resources.h"

#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

class CfgEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<Ctr>(&manager, "Device");
        first = new Leaf(&manager, "First", &log);
        second = new Leaf(&manager, "Second", &log);
        root->Add(first);
        root->Add(second);
        root->Initialize();
        root->Configure("dev.ini", 0);
    }

    // Members are destroyed in reverse order, so the manager and the log, to which the leaves hold
    // pointers, outlive the tree.
    XCfgManager manager;
    CallLog log;
    std::unique_ptr<Ctr> root;
    Leaf* first = nullptr;
    Leaf* second = nullptr;
};

TEST_F(CfgEditingTest, CancelRestoresTheValuesAtFirstDisplay)
{
    DataMgr& data = *first->Data();
    XCfgPage* page = manager.Dialog(&data);
    ASSERT_NE(page, nullptr);
    data.Values().a = 50;
    EXPECT_EQ(manager.Dialog(&data), page) << "the page is made once";
    data.Values().b = 60;
    // Two calls of Dialog led to a single Update(0). A second backup at this point would take a =
    // 50, and Canceled could no longer bring back 10.
    EXPECT_EQ(data.updates, std::vector<int>{0});

    data.Canceled();
    EXPECT_EQ(data.Values().a, 10);
    EXPECT_EQ(data.Values().b, 20);

    // The next display backs up again, and a second cancel restores the same.
    data.DeleteDialog();
    manager.Dialog(&data);
    data.Values().a = 70;
    data.Canceled();
    EXPECT_EQ(data.Values().a, 10);
    EXPECT_EQ(data.pagesMade, 2);
}

TEST_F(CfgEditingTest, OkKeepsTheEditsAndTheNextCancelGoesBackToThem)
{
    DataMgr& data = *first->Data();
    manager.Dialog(&data);
    data.Values().a = 55;
    // Update(1) accepts the edit: 55 outlives the page and is what the next display backs up, so
    // 99 later falls back to 55 and not to 10.
    data.Update(1);
    data.DeleteDialog();
    EXPECT_EQ(data.Values().a, 55);

    manager.Dialog(&data);
    data.Values().a = 99;
    data.Canceled();
    EXPECT_EQ(data.Values().a, 55);
}

TEST_F(CfgEditingTest, CancelWithoutDisplayKeepsTheValues)
{
    DataMgr& data = *first->Data();
    data.Values().a = 42;
    // No page was displayed, so there is no backup to restore and 42 must stay.
    data.Canceled();
    EXPECT_EQ(data.Values().a, 42);
}

TEST_F(CfgEditingTest, CheckReportsFirstFailingNodeDepthFirst)
{
    struct Case {
        int rootA, firstA, secondA;
        const char* failing;  // component of the check, null when all pass
    };
    // The values -1 and 101 lie just outside 0 .. 100. In the last row three nodes fail, and the
    // container is reported because a node is checked before its children.
    const Case cases[] = {
        {10, 10, 10, nullptr},
        {10, 10, 101, "Second"},
        {10, -1, 101, "First"},
        {200, -1, 101, "Device"},
    };
    for (const Case& c : cases) {
        root->Data()->Values().a = c.rootA;
        first->Data()->Values().a = c.firstA;
        second->Data()->Values().a = c.secondA;
        const auto check = root->Data()->CheckParamsAndPropagate();
        if (!c.failing) {
            EXPECT_EQ(check, nullptr);
            continue;
        }
        ASSERT_NE(check, nullptr) << c.failing;
        EXPECT_EQ(check->m_comp, c.failing);
        EXPECT_EQ(check->m_name, "a");
    }
}

TEST(VkCfgDataCheckTest, ShowFormatsTheWholeMessage)
{
    plat::testing::MessageBoxRecorder boxes;
    // The long name shows that the message is not cut at a fixed length.
    const std::string longName(600, 'p');
    VkCfgDataCheck(longName, "Messung", "0 .. 100").Show();

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Der zul\xE4ssige Bereich f\xFCr\n" + longName + " in\nMessung ist 0 .. 100.");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
}

// A translation with other conversions than the built-in text gives way to
// it; one with the same conversions fills in the texts.
TEST(VkCfgDataCheckTest, TranslatedFormatCannotBreakTheMessage)
{
    const struct {
        const char* translated;
        const char* message;
    } cases[] = {
        {"%s %d%% %s %s %s %", "Der zul\xE4ssige Bereich f\xFCr\nname in\ncomp ist range."},
        {"%s in %s: %s (100 %%)", "name in comp: range (100 %)"},
    };
    for (const auto& c : cases) {
        plat::ResourceTables table;
        table.strings[vasko32::kStrRangeCheck] = c.translated;
        plat::SetLanguageTable(vasko32::kModuleName, table);
        plat::testing::MessageBoxRecorder boxes;
        VkCfgDataCheck().Show();
        // The table is process-wide state, so it is reset before the assertions, which may leave
        // the test early.
        plat::SetLanguageTable(vasko32::kModuleName, {});

        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message) << c.translated;
    }
}

}  // namespace
