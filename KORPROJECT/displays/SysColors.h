#pragma once

#include "PLATFORM/gdi/Color.h"

// The system colours the displays ask for, taken from the application palette.
constexpr int COLOR_MENU = 4;          // Window
constexpr int COLOR_MENUTEXT = 7;      // WindowText
constexpr int COLOR_3DFACE = 15;       // Button
constexpr int COLOR_BTNSHADOW = 16;    // Dark
constexpr int COLOR_BTNHIGHLIGHT = 20; // Light

// Black for an index not listed above.
COLORREF GetSysColor(int index);
