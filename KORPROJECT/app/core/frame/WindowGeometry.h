#pragma once

#include <cstdint>

namespace korproject {

// The main window's outer rectangle as the profile section "Window" keeps it.
struct WindowGeometry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 640;
    int32_t height = 480;

    bool operator==(const WindowGeometry&) const = default;
};

// Each value corrected on its own: negative becomes 0, a position above 2048
// becomes 0, a width above 2048 640, a height above 2048 480.
WindowGeometry ClampWindowGeometry(WindowGeometry geometry);

// Read from the profile with the defaults, clamped; and written back.
WindowGeometry ReadWindowGeometry();
void WriteWindowGeometry(const WindowGeometry& geometry);

}  // namespace korproject
