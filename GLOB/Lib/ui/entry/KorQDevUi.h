#pragma once

#include "PLATFORM/Export.h"

// Enters the pages of the recorder's components into the library's page
// registry with the runner of its modal pages, the windows of the command
// dialogs, the transfers' progress window, the modem settings dialog and the
// transfer status window as the place of the connections' status lines.
// Programs and the tests call it once before a window is shown.
ZEB_EXPORT void InitKorQDevUi();
