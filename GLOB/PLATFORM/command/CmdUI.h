#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

class CMenu;

// The user-interface item of one command (menu item, tool-bar button, status
// pane) as the command-update pass hands it to the update handlers.
class ZEB_EXPORT CCmdUI {
public:
    explicit CCmdUI(uint32_t id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    CCmdUI(const CCmdUI&) = delete;
    CCmdUI& operator=(const CCmdUI&) = delete;

    virtual void Enable(bool on = true) = 0;
    // 0 clear, 1 checked.
    virtual void SetCheck(int check = 1) = 0;
    // Windows-1252.
    virtual void SetText(const std::string& text) = 0;

    // Greys or enables the popup asked for as a whole, by its position in the
    // menu that holds it. False when the request is not for a popup.
    bool EnablePopup(bool on);

    const uint32_t m_nID;
    // Set when the pass asks for a popup through its first command: the menu
    // holding the popup, the popup, and the popup's position in that menu.
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    int m_nIndex = 0;
};
