#pragma once

#include "PLATFORM/Export.h"

#include <functional>

namespace plat {

// Makes the GUI thread the receiver of PostToGuiThread; called on the GUI
// thread once its QCoreApplication exists (again after a new application).
ZEB_EXPORT void BindGuiThreadPosts();

// Runs the call later on the GUI thread, from its event loop. The call and
// its data travel through a queue under a mutex, not through Qt's queue,
// whose locks ThreadSanitizer cannot see. False when no GUI thread is bound:
// the call is dropped.
ZEB_EXPORT bool PostToGuiThread(std::function<void()> call);

}  // namespace plat
