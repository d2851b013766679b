#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/command/CmdUI.h"

class CCmdTarget;
class CMenu;

// An item of a menu model as the update pass sees it. For a popup the
// request carries the popup's first command and m_pSubMenu; Enable then
// leaves the popup alone (a handler greys it with EnablePopup).
class ZEB_EXPORT CMenuCmdUI : public CCmdUI {
public:
    CMenuCmdUI(CMenu& menu, int index);

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::string& text) override;
};

// The update pass over a menu and its popups: each plain item asks the
// route (UpdateCmdUI), each popup asks for its first command, as the menu is
// about to open.
ZEB_EXPORT void UpdateMenuCmdUI(CCmdTarget& route, CMenu& menu);
