#pragma once

#include "PLATFORM/Export.h"

// Start-up of the framework's windows, called once by a program that shows
// any: makes the QTimer driver the timer service's default and the frame
// dialogs those of the configuration managers. An explicit call,
// so that no link flag can drop it; nothing runs when the library is loaded.
ZEB_EXPORT void InitVasko32Ui();
