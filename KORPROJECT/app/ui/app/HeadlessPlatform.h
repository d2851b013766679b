#pragma once

namespace korproject {

// The automation mode shows no window: without a display (no DISPLAY, no
// WAYLAND_DISPLAY) and no platform asked for (QT_QPA_PLATFORM), it runs on
// Qt's offscreen platform instead of ending at the start. Call before the
// QApplication is made.
void UseOffscreenForAutomationWithoutDisplay(int argc, char** argv);

}  // namespace korproject
