#pragma once

#include "PLATFORM/Export.h"

class QWidget;

// A window manager cuts a title that is wider than its window's title bar.
namespace plat {

// The width a window's title bar needs to show its title whole: the text,
// the window icon and the three window buttons.
ZEB_EXPORT int TitleBarWidth(const QWidget* window);

// Widens the window, before it is shown, to at least TitleBarWidth; its
// layout's own minimum still holds.
ZEB_EXPORT void KeepTitleWhole(QWidget* window);

}  // namespace plat
