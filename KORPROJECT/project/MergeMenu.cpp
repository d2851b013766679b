/*
 * Copies one menu's entries into another, leaving the source as it was. At top level a popup whose
 * text is already present is merged into that popup; otherwise a new popup is built by the same
 * function calling itself.
 */
#include "KORPROJECT/project/NvComponent.h"
#include "PLATFORM/command/Menu.h"

namespace {

bool IsWindowOrHelp(const std::string& text) { return text == "&Window" || text == "&Help"; }

}  // namespace

void NvComponent::MergeMenu(CMenu* dest, CMenu* add, bool topLevel)
{
    if (add->GetMenuItemCount() == 0) return;
    if (!topLevel && dest->GetMenuItemCount() > 0) dest->AppendMenu(MF_SEPARATOR);

    for (const CMenu::Item& item : add->Items()) {
        if (!item.popup) {
            dest->AppendMenu(item.flags, item.id, item.text);
            continue;
        }
        bool merged = false;
        int insertAt = -1;
        if (topLevel) {
            for (int position = 0; position < dest->GetMenuItemCount(); ++position) {
                CMenu* popup = dest->GetSubMenu(position);
                if (popup && dest->GetMenuString(position) == item.text) {
                    MergeMenu(popup, item.popup.get(), false);
                    merged = true;
                }
                // Found anew for each item, so new popups keep their order: Edit and View merged
                // into File, &Window go in at 1 and then 2, giving File, Edit, View, &Window.
                if (insertAt < 0 && IsWindowOrHelp(dest->GetMenuString(position))) insertAt = position;
            }
        }
        if (!merged) {
            auto popup = std::make_unique<CMenu>();
            MergeMenu(popup.get(), item.popup.get(), false);
            dest->InsertPopup(insertAt, std::move(popup), item.text, item.flags);
        }
    }
}
