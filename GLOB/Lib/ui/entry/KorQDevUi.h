#pragma once

#include "PLATFORM/Export.h"

// Enters the pages of the recorder's components into the library's page
// registry, the runner of its modal pages, and the transfer status window as
// the place of the connections' status lines. Programs and the tests call it
// once before a page is shown.
ZEB_EXPORT void InitKorQDevUi();
