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
// Whether the profile keeps a geometry: none at a first start.
bool HasStoredWindowGeometry();

// What the window system's frame adds around the window's inside.
struct FrameMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A first start's window: the default geometry, moved and shrunk so that the
// window with its frame lies in the screen's available area (a small screen,
// a panel). Like the profile's values: the frame's position, the inside's size.
WindowGeometry FirstStartGeometry(const WindowGeometry& available, const FrameMargins& frame);

}  // namespace korproject
