/*
 * Shows a CMenu model as a QMenu and leads a chosen action back to its command. Build creates the
 * actions once, with the command id as object name; Show copies texts and states by position,
 * first at creation and again each time the menu is about to open. CommandOf reads the id back
 * from the object name.
 */
#include "KORPROJECT/app/ui/view/ContextMenu.h"

#include "PLATFORM/command/Menu.h"
#include "PLATFORM/command/MenuCmdUI.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QMenu>

namespace {

// Separators, popups and commands, as the model has them.
void Build(QMenu& shown, const CMenu& menu)
{
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        if (const CMenu* popup = menu.GetSubMenu(position)) {
            Build(*shown.addMenu(QString()), *popup);
        } else if (menu.GetMenuState(position) & MF_SEPARATOR) {
            shown.addSeparator();
        } else {
            shown.addAction(QString())->setObjectName(QString::number(menu.GetMenuItemID(position)));
        }
    }
}

// Texts, enabling and check marks from the model; the actions stand where
// the model's items stand.
void Show(QMenu& shown, const CMenu& menu)
{
    const QList<QAction*> actions = shown.actions();
    // The second bound guards against a model that has grown since Build ran.
    for (int position = 0; position < menu.GetMenuItemCount() && position < actions.size(); ++position) {
        QAction* action = actions[position];
        const uint32_t state = menu.GetMenuState(position);
        if (state & MF_SEPARATOR) continue;
        action->setText(plat::Cp1252ToQString(menu.GetMenuString(position)));
        action->setEnabled((state & (MF_GRAYED | MF_DISABLED)) == 0);
        if (const CMenu* popup = menu.GetSubMenu(position)) {
            Show(*action->menu(), *popup);
        } else {
            // Checkable comes first, since Qt ignores a check on an action that is not checkable.
            action->setCheckable((state & MF_CHECKED) != 0);
            action->setChecked((state & MF_CHECKED) != 0);
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> MakeQMenu(CMenu& menu, CCmdTarget& route, QWidget* parent)
{
    auto shown = std::make_unique<QMenu>(parent);
    Build(*shown, menu);
    Show(*shown, menu);
    QMenu* top = shown.get();
    // The model and the route are held by reference and must outlive the menu. The model is
    // updated first, then copied, popups included.
    QObject::connect(top, &QMenu::aboutToShow, top, [top, &menu, &route] {
        UpdateMenuCmdUI(route, menu);
        Show(*top, menu);
    });
    return shown;
}

uint32_t CommandOf(const QAction* action)
{
    bool number = false;
    const uint32_t id = action ? action->objectName().toUInt(&number) : 0;
    // A null action, a separator or a popup carries no number and gives 0.
    return number ? id : 0;
}
