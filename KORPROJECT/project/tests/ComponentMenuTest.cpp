// The context menus of the tree's components and the merge rule.

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "PLATFORM/command/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "text" for an item, "-" for a separator, "[text]" for a popup.
std::vector<std::string> Outline(const CMenu& menu)
{
    std::vector<std::string> lines;
    for (const CMenu::Item& item : menu.Items()) {
        // A popup is recognised by its submenu before the flags are looked at, so it is never
        // listed as a plain item.
        if (item.popup)
            lines.push_back("[" + item.text + "]");
        else if (item.flags & MF_SEPARATOR)
            lines.push_back("-");
        else
            lines.push_back(item.text);
    }
    return lines;
}

TEST(ComponentMenuTest, TheMasterMenuIsMenu134MergedInto133)
{
    NvMaster master;
    CMenu* bar = master.GetContextMenu();
    ASSERT_EQ(bar->GetMenuItemCount(), 1);
    CMenu* menu = bar->GetSubMenu(0);
    // The base menu's single item, a separator added by the merge and the three entries of 134
    // make five positions, so the popups sit at 2 and 3.
    EXPECT_EQ(Outline(*menu), (std::vector<std::string>{"Umbenennen", "-", "[Hinzuf\xFCgen]", "[Befehle]",
                                                        "Messdaten &anzeigen..."}));
    EXPECT_EQ(menu->GetMenuItemID(0), 32778u);
    EXPECT_EQ(menu->GetMenuItemID(4), 32809u);
    EXPECT_EQ(menu->GetSubMenu(2)->GetMenuItemID(1), 32781u);
    EXPECT_EQ(menu->GetSubMenu(3)->GetMenuItemCount(), 6);
    EXPECT_EQ(menu->GetSubMenu(3)->GetMenuItemID(0), 32795u);
    EXPECT_EQ(master.GetContextMenu(), bar);  // made once
}

TEST(ComponentMenuTest, DeviceAndNodeMenusHaveTheirPositions)
{
    NvDevice device;
    CMenu* menu = device.GetContextMenu()->GetSubMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 11);
    EXPECT_EQ(menu->GetMenuItemID(4), 32824u);
    EXPECT_EQ(menu->GetMenuItemID(5), 32840u);
    EXPECT_EQ(menu->GetMenuString(7), "Messein&stellungen");
    EXPECT_EQ(menu->GetSubMenu(7)->GetMenuItemID(0), 32784u);
    // The time command and five recording commands take positions 0 to 5, which puts the separator
    // at 6, before the restart command.
    EXPECT_EQ(Outline(*menu->GetSubMenu(8)).at(6), "-");
    EXPECT_EQ(menu->GetMenuItemID(10), 32807u);

    NvNode node;
    CMenu* nodeMenu = node.GetContextMenu()->GetSubMenu(0);
    // These are exactly the five entries of menu 142; nothing of the base menu 133 is merged in.
    EXPECT_EQ(Outline(*nodeMenu), (std::vector<std::string>{"Umbenennen", "-", "&L\xF6schen", "-",
                                                            "[&Hinzuf\xFCgen]"}));
    EXPECT_EQ(nodeMenu->GetSubMenu(4)->GetMenuItemID(1), 32789u);
}

TEST(ComponentMenuTest, TopLevelMergeInsertsNewPopupsBeforeWindowOrHelp)
{
    // The three entries of the second menu each take another path: "&Extras" is new and goes
    // before "&Help", "&Datei" exists and gets the new items behind a separator, and the plain
    // command lands at the very end.
    CMenu dest;
    auto file = std::make_unique<CMenu>();
    file->AppendMenu(MF_STRING, 1, "Neu");
    dest.AppendPopup(std::move(file), "&Datei");
    dest.AppendPopup(std::make_unique<CMenu>(), "&Help");

    CMenu add;
    auto extra = std::make_unique<CMenu>();
    // Grayed on purpose, to show below that the merge carries an item's state over and not just
    // its text and id.
    extra->AppendMenu(MF_STRING | MF_GRAYED, 2, "Extra");
    add.AppendPopup(std::move(extra), "&Extras");
    auto more = std::make_unique<CMenu>();
    more->AppendMenu(MF_STRING, 3, "Mehr");
    add.AppendPopup(std::move(more), "&Datei");
    add.AppendMenu(MF_STRING, 4, "Plain");

    NvComponent::MergeMenu(&dest, &add, true);
    EXPECT_EQ(Outline(dest), (std::vector<std::string>{"[&Datei]", "[&Extras]", "[&Help]", "Plain"}));
    EXPECT_EQ(Outline(*dest.GetSubMenu(0)), (std::vector<std::string>{"Neu", "-", "Mehr"}));
    EXPECT_EQ(dest.GetSubMenu(1)->GetMenuState(0) & MF_GRAYED, MF_GRAYED);

    // Merging an empty menu must leave the four top-level entries as they are.
    CMenu empty;
    NvComponent::MergeMenu(&dest, &empty, false);
    EXPECT_EQ(dest.GetMenuItemCount(), 4);  // no separator for nothing
}

}  // namespace
