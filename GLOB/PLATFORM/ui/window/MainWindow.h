#pragma once

#include "PLATFORM/Export.h"

class QWidget;

// The application's main window, set by each program at start-up (and by
// tests). Windows that need an owner, or disable it while they are modal,
// ask here; null when none is set or it has been destroyed.
namespace plat {

ZEB_EXPORT void SetMainWindow(QWidget* window);
ZEB_EXPORT QWidget* GetMainWindow();

}  // namespace plat
