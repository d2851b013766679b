/*
 * Checks how a menu answers by position and by command id, and how greying reaches a popup.
 * MenuWithPopup builds the menu shared by two tests: a string at position 0, a separator at 1 and
 * a popup at 2 whose only item is command 3. One test greys that popup through a hand-filled
 * CCmdUI; the last lets UpdateMenuCmdUI reach it through the handlers of PopupTarget.
 */
#include "PLATFORM/command/CmdTarget.h"
#include "PLATFORM/command/CmdUI.h"
#include "PLATFORM/command/Menu.h"
#include "PLATFORM/command/MenuCmdUI.h"

#include <gtest/gtest.h>

namespace {

// The item calls do nothing here, so a change seen in the menu can only come from EnablePopup.
class NoItemCmdUI : public CCmdUI {
public:
    using CCmdUI::CCmdUI;
    void Enable(bool) override {}
    void SetCheck(int) override {}
    void SetText(const std::string&) override {}
};

CMenu MenuWithPopup()
{
    CMenu menu;
    menu.AppendMenu(MF_STRING, 1, "&Eins");
    menu.AppendMenu(MF_SEPARATOR);
    auto popup = std::make_unique<CMenu>();
    popup->AppendMenu(MF_STRING, 3, "&Drei");
    menu.AppendPopup(std::move(popup), "&Mehr");
    return menu;
}

TEST(MenuTest, ItemsAnswerByPositionAndById)
{
    CMenu menu;
    menu.AppendMenu(MF_STRING, 1, "&Eins");
    menu.AppendMenu(MF_SEPARATOR, 7, "ignored");
    auto popup = std::make_unique<CMenu>();
    popup->AppendMenu(MF_STRING, 3, "&Drei");
    // Inserting at 1 moves the separator to position 2; the checks below count on that order.
    menu.InsertPopup(1, std::move(popup), "&Mehr");

    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), 1u);
    EXPECT_EQ(menu.GetMenuItemID(1), CMenu::kPopupId);
    // The separator was appended with id 7 and a text, yet it reports id 0 and an empty string.
    EXPECT_EQ(menu.GetMenuItemID(2), 0u);
    EXPECT_EQ(menu.GetMenuItemID(3), CMenu::kNoItem);
    EXPECT_EQ(menu.GetMenuString(1), "&Mehr");
    EXPECT_EQ(menu.GetMenuString(2), "");
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    ASSERT_NE(menu.GetSubMenu(1), nullptr);

    EXPECT_EQ(menu.EnableMenuItem(3, MF_BYCOMMAND | MF_GRAYED), 0);  // found inside the popup
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuState(0) & MF_GRAYED, MF_GRAYED);
    // EnableMenuItem returns the state before the call: 0 on the first greying, MF_GRAYED when
    // enabling again, and -1 where no item is found.
    EXPECT_EQ(menu.EnableMenuItem(3, MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(menu.EnableMenuItem(9, MF_GRAYED), -1);
    EXPECT_EQ(menu.EnableMenuItem(5, MF_BYPOSITION | MF_GRAYED), -1);
}

TEST(MenuTest, AnUpdateGreysAPopupByItsPosition)
{
    CMenu menu = MenuWithPopup();
    NoItemCmdUI item(3);
    EXPECT_FALSE(item.EnablePopup(false));  // asked for a plain item

    item.m_pMenu = &menu;
    item.m_pSubMenu = menu.GetSubMenu(2);
    // The index must be the popup's position in m_pMenu, as a popup has no command id to be found
    // by.
    item.m_nIndex = 2;
    EXPECT_TRUE(item.EnablePopup(false));
    EXPECT_EQ(menu.GetMenuState(2) & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(menu.GetSubMenu(2)->GetMenuState(0) & MF_GRAYED, 0u);  // its items stay as they are
    EXPECT_TRUE(item.EnablePopup(true));
    EXPECT_EQ(menu.GetMenuState(2) & (MF_GRAYED | MF_DISABLED), 0u);
}

// A target that greys the popup of command 3 and handles command 1 only.
class PopupTarget : public CCmdTarget {
public:
    PopupTarget()
    {
        OnCommand(1, [] {});
        // Runs with m_pSubMenu set when the popup itself is asked about, and with it null for the
        // item inside.
        OnUpdateCommandUI(3, [this](CCmdUI* ui) {
            ++popupRequests;
            if (ui->m_pSubMenu) ui->EnablePopup(false);
            else ui->SetText("Drei!");
        });
    }
    int popupRequests = 0;
};

TEST(MenuTest, TheUpdatePassAsksPopupsByTheirFirstCommand)
{
    CMenu menu = MenuWithPopup();
    menu.AppendMenu(MF_STRING, 4, "&Vier");
    PopupTarget target;
    UpdateMenuCmdUI(target, menu);

    EXPECT_EQ(target.popupRequests, 2);  // the popup, then its item
    EXPECT_EQ(menu.GetMenuState(0) & MF_GRAYED, 0u);        // handled
    EXPECT_EQ(menu.GetMenuState(2) & MF_GRAYED, MF_GRAYED);  // greyed as a whole
    EXPECT_EQ(menu.GetMenuString(2), "&Mehr");
    EXPECT_EQ(menu.GetSubMenu(2)->GetMenuString(0), "Drei!");
    EXPECT_EQ(menu.GetMenuState(3) & MF_GRAYED, MF_GRAYED);  // no handler
}

}  // namespace
