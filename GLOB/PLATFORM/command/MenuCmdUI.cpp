/*
 * Walks a menu tree and asks a command route how its items should look, writing the answers back
 * into the menu by position. Each request object lives for one loop step and points into the menu
 * without owning it.
 */
#include "PLATFORM/command/MenuCmdUI.h"

#include "PLATFORM/command/CmdTarget.h"
#include "PLATFORM/command/Menu.h"

namespace {

uint32_t RequestId(const CMenu& menu, int index)
{
    // A popup whose first item is command 100 is asked for as 100; an empty popup gives kNoItem.
    const CMenu* popup = menu.GetSubMenu(index);
    return popup ? popup->GetMenuItemID(0) : menu.GetMenuItemID(index);
}

}  // namespace

CMenuCmdUI::CMenuCmdUI(CMenu& menu, int index) : CCmdUI(RequestId(menu, index))
{
    m_pMenu = &menu;
    m_pSubMenu = menu.GetSubMenu(index);
    m_nIndex = index;
}

void CMenuCmdUI::Enable(bool on)
{
    if (m_pSubMenu) return;  // a popup only changes by its own handler
    m_pMenu->EnableMenuItem(static_cast<uint32_t>(m_nIndex), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int check)
{
    if (!m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, check != 0);
}

void CMenuCmdUI::SetText(const std::string& text)
{
    if (!m_pSubMenu) m_pMenu->SetMenuString(m_nIndex, text);
}

void UpdateMenuCmdUI(CCmdTarget& route, CMenu& menu)
{
    for (int index = 0; index < menu.GetMenuItemCount(); ++index) {
        CMenuCmdUI item(menu, index);
        if (item.m_pSubMenu) {
            // There is no command to ask for when the popup starts with a separator (0), is empty
            // (kNoItem) or starts with another popup (kPopupId). The route's answer is ignored, so
            // a popup without an update handler stays as it is.
            if (item.m_nID != 0 && item.m_nID != CMenu::kNoItem && item.m_nID != CMenu::kPopupId)
                route.OnCmdMsg(item.m_nID, CN_UPDATE_COMMAND_UI, &item, nullptr);
            UpdateMenuCmdUI(route, *item.m_pSubMenu);
        } else if (item.m_nID != 0) {
            UpdateCmdUI(route, item);
        }
    }
}
