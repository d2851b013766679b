#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

namespace plat {

// Binds the message boxes of the process (PLATFORM/dialogs/MessageBox.h) to
// QMessageBox; each program calls it on the GUI thread once its
// QApplication exists.
ZEB_EXPORT void BindMessageBoxesToQt();

// One box as a QMessageBox over the main window, shown on the GUI thread
// (a worker thread waits for the answer, so the GUI thread must never wait
// for a worker that may show a box). An empty caption shows the
// application's name. Without a QApplication: the default answer.
ZEB_EXPORT int ShowQtMessageBox(const std::string& text, const std::string& caption, uint32_t type);

}  // namespace plat
