#include "KORPROJECT/app/ui/view/ContextMenu.h"

#include "KORPROJECT/app/ui/frame/ActionCmdUI.h"
#include "PLATFORM/command/CmdTarget.h"
#include "PLATFORM/command/Menu.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QMenu>

namespace {

// The first command of a popup, searched into its popups; 0 for none.
uint32_t FirstCommand(const CMenu& menu)
{
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        if (CMenu* popup = menu.GetSubMenu(position)) {
            if (const uint32_t id = FirstCommand(*popup)) return id;
        } else if (const uint32_t id = menu.GetMenuItemID(position)) {
            return id;
        }
    }
    return 0;
}

bool Enabled(uint32_t state) { return (state & (MF_GRAYED | MF_DISABLED)) == 0; }

// A popup's item: only EnablePopup changes it, as in the framework.
class CPopupCmdUI : public CCmdUI {
public:
    using CCmdUI::CCmdUI;
    void Enable(bool) override {}
    void SetCheck(int) override {}
    void SetText(const std::string&) override {}
};

void UpdatePass(QMenu& shown, CMenu& menu, CCmdTarget& route)
{
    const QList<QAction*> actions = shown.actions();
    for (int position = 0; position < menu.GetMenuItemCount() && position < actions.size(); ++position) {
        QAction* action = actions[position];
        if (CMenu* popup = menu.GetSubMenu(position)) {
            if (const uint32_t first = FirstCommand(*popup)) {
                CPopupCmdUI item(first);
                item.m_pMenu = &menu;
                item.m_pSubMenu = popup;
                item.m_nIndex = position;
                UpdateCmdUI(route, item);
            }
            action->setEnabled(Enabled(menu.GetMenuState(position)));
        } else if (const uint32_t id = menu.GetMenuItemID(position)) {
            CActionCmdUI item(id, action);
            UpdateCmdUI(route, item);
        }
    }
}

void Fill(QMenu& shown, CMenu& menu, CCmdTarget& route)
{
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        const uint32_t state = menu.GetMenuState(position);
        const QString text = plat::Cp1252ToQString(menu.GetMenuString(position));
        if (CMenu* popup = menu.GetSubMenu(position)) {
            QMenu* sub = shown.addMenu(text);
            sub->menuAction()->setEnabled(Enabled(state));
            Fill(*sub, *popup, route);
        } else if (state & MF_SEPARATOR) {
            shown.addSeparator();
        } else {
            const uint32_t id = menu.GetMenuItemID(position);
            QAction* action = shown.addAction(text);
            action->setObjectName(QString::number(id));
            action->setEnabled(Enabled(state));
            action->setCheckable((state & MF_CHECKED) != 0);
            action->setChecked((state & MF_CHECKED) != 0);
        }
    }
    QObject::connect(&shown, &QMenu::aboutToShow, &shown, [&shown, &menu, &route] { UpdatePass(shown, menu, route); });
}

}  // namespace

std::unique_ptr<QMenu> MakeQMenu(CMenu& menu, CCmdTarget& route, QWidget* parent)
{
    auto shown = std::make_unique<QMenu>(parent);
    Fill(*shown, menu, route);
    return shown;
}

uint32_t CommandOf(const QAction* action)
{
    bool number = false;
    const uint32_t id = action ? action->objectName().toUInt(&number) : 0;
    return number ? id : 0;
}
