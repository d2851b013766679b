#pragma once

#include "PLATFORM/Export.h"

#include <functional>

// The wait cursor for code below the user interface, shown for the life of a
// CWaitCursor. The program binds it to its toolkit once at start-up; tests
// bind a recorder; without a binding nothing is shown.
class ZEB_EXPORT CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

namespace plat {

// Called with true when a wait cursor begins and false when it ends; the
// calls nest. An empty handler restores the default. Returns the handler
// bound before.
using WaitCursorHandler = std::function<void(bool shown)>;
ZEB_EXPORT WaitCursorHandler SetWaitCursorHandler(WaitCursorHandler handler);

}  // namespace plat
