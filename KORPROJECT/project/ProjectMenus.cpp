/*
 * Builds the project tree's context menus from nested literal tables. LoadProjectMenu picks the
 * table for a menu id, AppendResource hangs it into the caller's menu as one popup, and Build
 * turns its entries into items, calling itself for nested popups. For an unknown id the menu is
 * left untouched.
 */
#include "KORPROJECT/project/ProjectMenus.h"

#include "PLATFORM/command/Menu.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// One line of a menu resource: a command, a separator (no text) or a popup
// (its items).
struct Entry {
    std::string text;
    uint32_t id = 0;
    std::initializer_list<Entry> popup = {};
};

// An initializer_list only refers to its array, which lives until the end of the calling
// expression, so Build must finish with the entries before it returns and keep none of them.
std::unique_ptr<CMenu> Build(std::initializer_list<Entry> entries)
{
    auto menu = std::make_unique<CMenu>();
    for (const Entry& entry : entries) {
        // A popup has a text and the id 0, so it is told by its items and tested first; without
        // items, the empty text decides between separator and command.
        if (entry.popup.size() > 0)
            menu->AppendPopup(Build(entry.popup), entry.text);
        else if (entry.text.empty())
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(MF_STRING, entry.id, entry.text);
    }
    return menu;
}

const Entry kSeparator{};

// The popup itself has no text: it stands for the bar's one entry, so in a menu that was empty the
// items are reached through GetSubMenu(0).
void AppendResource(CMenu& menu, std::initializer_list<Entry> popup) { menu.AppendPopup(Build(popup), ""); }

}  // namespace

bool LoadProjectMenu(CMenu& menu, uint32_t menuId)
{
    switch (menuId) {
    case kMenuComponent:
        AppendResource(menu, {{"Umbenennen", 32778}});
        return true;
    case kMenuMaster:
        // Some literals are split after \xFC because a hex escape swallows every hex digit behind
        // it, here the b and e of "ber".
        AppendResource(menu, {
            {"Hinzuf\xFCgen", 0, {{"Knoten", 32780}, {"Ger\xE4t", 32781}}},
            {"Befehle", 0,
             {{"&KORVEN Q Uhr stellen...", 32795},
              {"Aufzeichnung &starten", 32796},
              {"Aufzeichnung starten &ab Startpunkt...", 32797},
              {"Aufzeichnung \xFC" "ber &Zeitraum starten...", 32818},
              {"Aufzeichnung sto&ppen", 32798},
              {"Aufzeichnung stoppen und Speicher &l\xF6schen", 32799}}},
            {"Messdaten &anzeigen...", 32809},
        });
        return true;
    case kMenuDevice:
        // Separators count as positions: the connection item is at 4, the settings popup at 7 and
        // the last item at 10, so an inserted line shifts all behind it.
        AppendResource(menu, {
            {"&Umbenennen", 32822},
            kSeparator,
            {"&L\xF6schen", 32790},
            kSeparator,
            {"&Verbindung zum Ger\xE4t einstellen...", 32824},
            {"&Identifikation empfangen...", 32840},
            {"&Ger\xE4testatus empfangen...", 32841},
            {"Messein&stellungen", 0,
             {{"&Bearbeiten...", 32784},
              {"&Empfangen", 32782},
              {"Sen&den", 32783},
              {"\xD6&ffnen", 32792},
              {"&Speichern", 32785},
              {"Speichern &unter...", 32786}}},
            {"&Befehle", 0,
             {{"Datum/&Uhrzeit senden", 32839},
              {"Aufzeichnung &starten", 32796},
              {"Aufzeichnung starten &ab Startpunkt...", 32797},
              {"Aufzeichnung \xFC" "ber &Zeitraum starten...", 32818},
              {"Aufzeichnung sto&ppen", 32798},
              {"Aufzeichnung stoppen und Speicher &l\xF6schen", 32799},
              kSeparator,
              {"&Neustart", 32836}}},
            {"&Eigenschaften der Daten\xFC" "bertragung einstellen...", 32825},
            {"&Messdaten anzeigen...", 32807},
        });
        return true;
    case kMenuNode:
        AppendResource(menu, {
            {"Umbenennen", 32820},
            kSeparator,
            {"&L\xF6schen", 32791},
            kSeparator,
            {"&Hinzuf\xFCgen", 0, {{"&Knoten", 32788}, {"&Ger\xE4t", 32789}}},
        });
        return true;
    default:
        return false;
    }
}
