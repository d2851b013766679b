#pragma once

namespace korproject {

// The automation and print modes show no window. Without a display (no
// DISPLAY, no WAYLAND_DISPLAY) and no platform asked for (QT_QPA_PLATFORM),
// they run on Qt's offscreen platform instead of ending at the start; with a
// display that cannot be opened (a stale DISPLAY of a service, a closed ssh
// forwarding) they fall back to it. Call before the QApplication is made.
void UseOffscreenWhereNoWindowShows(int argc, char** argv);

// The print mode's boxes go to standard error, nobody would see them: each
// is answered with its default button.
void PrintMessageBoxesToStandardError();

}  // namespace korproject
