#pragma once

#include <cstdint>
#include <memory>

class CCmdTarget;
class CMenu;
class QAction;
class QMenu;
class QWidget;

// A menu of the project model as a Qt menu: each command an action named by
// its id. Before each (sub)menu shows, its items are updated through the
// route; a popup asks with its first command and may be greyed as a whole.
// The menu must outlive the Qt menu.
std::unique_ptr<QMenu> MakeQMenu(CMenu& menu, CCmdTarget& route, QWidget* parent);

// The command id of a chosen action; 0 for none.
uint32_t CommandOf(const QAction* action);
