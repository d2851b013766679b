#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Item flags and states of a menu.
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;

// A menu as data: plain items, separators and popups, which the user
// interface turns into its own menus. Texts are Windows-1252 with '&' before
// the mnemonic.
class ZEB_EXPORT CMenu {
public:
    static constexpr uint32_t kPopupId = 0xFFFFFFFF;
    static constexpr uint32_t kNoItem = 0xFFFFFFFF;

    struct Item {
        uint32_t flags = MF_STRING;  // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED
        uint32_t id = 0;
        std::string text;
        std::unique_ptr<CMenu> popup;
    };

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    CMenu(CMenu&&) = default;
    CMenu& operator=(CMenu&&) = default;

    // A plain item or a separator (MF_SEPARATOR) at the end.
    void AppendMenu(uint32_t flags, uint32_t id = 0, const std::string& text = {});
    // A popup before the item at position, at the end for a position out of range.
    void InsertPopup(int position, std::unique_ptr<CMenu> popup, const std::string& text,
                     uint32_t flags = MF_STRING);
    void AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text, uint32_t flags = MF_STRING)
    {
        InsertPopup(-1, std::move(popup), text, flags);
    }

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The item's command id; kPopupId for a popup, 0 for a separator, kNoItem out of range.
    uint32_t GetMenuItemID(int position) const;
    // Empty out of range.
    std::string GetMenuString(int position) const;
    // The item's flags; kNoItem out of range.
    uint32_t GetMenuState(int position) const;
    // Null unless the item is a popup.
    CMenu* GetSubMenu(int position) const;
    // By position (MF_BYPOSITION) or by command id, searched into popups;
    // flags MF_ENABLED, MF_GRAYED, MF_DISABLED. The previous state
    // (MF_GRAYED | MF_DISABLED bits), or -1 when there is no such item.
    int EnableMenuItem(uint32_t item, uint32_t flags);
    // By position; false out of range.
    bool CheckMenuItem(int position, bool checked);
    bool SetMenuString(int position, const std::string& text);

    const std::vector<Item>& Items() const { return m_items; }

private:
    Item* Find(uint32_t item, uint32_t flags);

    std::vector<Item> m_items;
};
