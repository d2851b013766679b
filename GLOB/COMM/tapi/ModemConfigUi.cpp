/*
 * Keeps one process-wide dialog pointer, not owned, in an atomic; registering replaces it.
 */
#include "COMM/tapi/ModemConfigUi.h"

#include <atomic>

namespace comm {

namespace {
std::atomic<ModemConfigUi*> g_ui{nullptr};
}

void RegisterModemConfigUi(ModemConfigUi* ui) { g_ui = ui; }

ModemConfigUi* RegisteredModemConfigUi() { return g_ui; }

}  // namespace comm
