/*
 * Keeps a menu as a tree of items in which each popup item owns its submenu, and changes flags and
 * texts in place. Calls by position look at this menu alone, while a command id is also searched
 * for in the popups. A position out of range changes nothing and is reported through the return
 * value, except when inserting, where it means the end.
 */
#include "PLATFORM/command/Menu.h"

#include "PLATFORM/command/CmdUI.h"

namespace {

constexpr uint32_t kEnableBits = MF_GRAYED | MF_DISABLED;

}  // namespace

void CMenu::AppendMenu(uint32_t flags, uint32_t id, const std::string& text)
{
    Item item;
    // An item added here has no submenu, so the popup flag is dropped to keep flags and pointer in
    // agreement.
    item.flags = flags & ~MF_POPUP;
    item.id = (flags & MF_SEPARATOR) ? 0 : id;
    item.text = (flags & MF_SEPARATOR) ? std::string() : text;
    m_items.push_back(std::move(item));
}

void CMenu::InsertPopup(int position, std::unique_ptr<CMenu> popup, const std::string& text, uint32_t flags)
{
    Item item;
    item.flags = (flags & ~MF_SEPARATOR) | MF_POPUP;
    item.id = kPopupId;
    item.text = text;
    // Other methods recognise a popup by its non-null pointer, so a missing menu is replaced by an
    // empty one.
    item.popup = popup ? std::move(popup) : std::make_unique<CMenu>();
    // With 3 items, positions 0 to 2 insert before that item; -1 and 3 both append.
    const bool inRange = position >= 0 && position < GetMenuItemCount();
    m_items.insert(inRange ? m_items.begin() + position : m_items.end(), std::move(item));
}

uint32_t CMenu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return kNoItem;
    return m_items[position].id;
}

std::string CMenu::GetMenuString(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return {};
    return m_items[position].text;
}

uint32_t CMenu::GetMenuState(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return kNoItem;
    return m_items[position].flags;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return nullptr;
    return m_items[position].popup.get();
}

CMenu::Item* CMenu::Find(uint32_t item, uint32_t flags)
{
    if (flags & MF_BYPOSITION) {
        if (item >= m_items.size()) return nullptr;
        return &m_items[item];
    }
    for (Item& entry : m_items) {
        // A popup is searched but never matches itself by id, since all popups share kPopupId. The
        // first match in depth-first order wins.
        if (entry.popup) {
            if (Item* inner = entry.popup->Find(item, flags)) return inner;
        } else if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
            return &entry;
        }
    }
    return nullptr;
}

int CMenu::EnableMenuItem(uint32_t item, uint32_t flags)
{
    Item* entry = Find(item, flags);
    if (!entry) return -1;
    const int previous = static_cast<int>(entry->flags & kEnableBits);
    // Replaces just the enable bits, so a check mark survives: flags 0x0009 (checked, grayed) with
    // MF_ENABLED become 0x0008, and 0x0001 is returned.
    entry->flags = (entry->flags & ~kEnableBits) | (flags & kEnableBits);
    return previous;
}

bool CMenu::CheckMenuItem(int position, bool checked)
{
    if (position < 0 || position >= GetMenuItemCount()) return false;
    uint32_t& flags = m_items[position].flags;
    flags = checked ? flags | MF_CHECKED : flags & ~MF_CHECKED;
    return true;
}

bool CMenu::SetMenuString(int position, const std::string& text)
{
    if (position < 0 || position >= GetMenuItemCount()) return false;
    m_items[position].text = text;
    return true;
}

bool CCmdUI::EnablePopup(bool on)
{
    if (!m_pMenu || !m_pSubMenu) return false;
    // The previous bits are 0 or more and a missing position gives -1, so >= 0 means the popup was
    // found.
    return m_pMenu->EnableMenuItem(static_cast<uint32_t>(m_nIndex),
                                   MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED | MF_DISABLED)) >= 0;
}
