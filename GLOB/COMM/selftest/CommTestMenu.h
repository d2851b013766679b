#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

// The library's developer test routines, for a test host that lists them by
// name and runs one. Failures are only traced.
struct MenuInfTp {
    const char* name;
    void (*routine)();
};

ZEB_EXPORT void GetMenuInf_Comm(WORD& count, MenuInfTp*& menu);

// Not in the menu: makes one port of each class and a redirector connection.
ZEB_EXPORT void ConstructEveryPort();
