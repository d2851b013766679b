/*
 * Maps a few system colour indices to roles of the Qt application palette. The palette is read on
 * each call, so a changed palette shows up the next time a colour is asked for.
 */
#include "KORPROJECT/displays/SysColors.h"

#include <QApplication>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    QPalette::ColorRole role;
    switch (index) {
    case COLOR_MENU: role = QPalette::Window; break;
    case COLOR_MENUTEXT: role = QPalette::WindowText; break;
    case COLOR_3DFACE: role = QPalette::Button; break;
    case COLOR_BTNSHADOW: role = QPalette::Dark; break;
    case COLOR_BTNHIGHLIGHT: role = QPalette::Light; break;
    default: return RGB(0, 0, 0);
    }
    const QColor color = QApplication::palette().color(role);
    return RGB(color.red(), color.green(), color.blue());
}
