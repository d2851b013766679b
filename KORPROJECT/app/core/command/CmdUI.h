#pragma once

#include <cstdint>
#include <string>

// The user-interface item of one command (menu item, tool-bar button, status
// pane) as the command-update pass hands it to the update handlers.
class CCmdUI {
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

    const uint32_t m_nID;
};
