/*
 * Moves the main window's position and size between the profile and the program, and works out a
 * first placement. ReadWindowGeometry corrects what it read, while WriteWindowGeometry stores
 * values as given, so an out-of-range value is caught at the next read. HasStoredWindowGeometry
 * lets a caller choose between the stored geometry and FirstStartGeometry.
 */
#include "KORPROJECT/app/core/frame/WindowGeometry.h"

#include "PLATFORM/profile/AppProfile.h"

#include <algorithm>

namespace korproject {
namespace {

constexpr int32_t kLargest = 2048;
constexpr const char* kWindowGeometrySection = "Window";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kX = "Position x";
constexpr const char* kY = "Position y";

// Above the limit the result is the caller's fallback, not the limit: a width of 3000 becomes 640,
// while 2048 itself stays.
int32_t Clamped(int32_t value, int32_t above)
{
    if (value < 0) return 0;
    return value > kLargest ? above : value;
}

}  // namespace

WindowGeometry ClampWindowGeometry(WindowGeometry geometry)
{
    const WindowGeometry defaults;
    geometry.x = Clamped(geometry.x, 0);
    geometry.y = Clamped(geometry.y, 0);
    geometry.width = Clamped(geometry.width, defaults.width);
    geometry.height = Clamped(geometry.height, defaults.height);
    return geometry;
}

WindowGeometry ReadWindowGeometry()
{
    const WindowGeometry defaults;
    WindowGeometry geometry;
    geometry.width = plat::GetProfileInt(kWindowGeometrySection, kWidth, defaults.width);
    geometry.height = plat::GetProfileInt(kWindowGeometrySection, kHeight, defaults.height);
    geometry.x = plat::GetProfileInt(kWindowGeometrySection, kX, defaults.x);
    geometry.y = plat::GetProfileInt(kWindowGeometrySection, kY, defaults.y);
    return ClampWindowGeometry(geometry);
}

void WriteWindowGeometry(const WindowGeometry& geometry)
{
    plat::WriteProfileInt(kWindowGeometrySection, kWidth, geometry.width);
    plat::WriteProfileInt(kWindowGeometrySection, kHeight, geometry.height);
    plat::WriteProfileInt(kWindowGeometrySection, kX, geometry.x);
    plat::WriteProfileInt(kWindowGeometrySection, kY, geometry.y);
}

bool HasStoredWindowGeometry()
{
    // One stored entry of the four is enough; ReadWindowGeometry uses defaults for the others.
    for (const char* entry : {kWidth, kHeight, kX, kY})
        if (!plat::GetProfileString(kWindowGeometrySection, entry).empty())
            return true;
    return false;
}

WindowGeometry FirstStartGeometry(const WindowGeometry& available, const FrameMargins& frame)
{
    const WindowGeometry defaults;
    const int32_t frameWidth = frame.left + frame.right;
    const int32_t frameHeight = frame.top + frame.bottom;
    WindowGeometry geometry;
    // A frame larger than the area gives size 0, not a negative one.
    geometry.width = std::min(defaults.width, std::max(available.width - frameWidth, 0));
    geometry.height = std::min(defaults.height, std::max(available.height - frameHeight, 0));
    const int32_t lastX = available.x + available.width - geometry.width - frameWidth;
    const int32_t lastY = available.y + available.height - geometry.height - frameHeight;
    // The lower bound is applied last, so the top left corner does not leave the area even when
    // the frame is too large for it. With an area at y 30, 450 high, and a frame height of 28, the
    // height becomes 422, lastY is 30, and y moves from 0 to 30.
    geometry.x = std::max(available.x, std::min(defaults.x, lastX));
    geometry.y = std::max(available.y, std::min(defaults.y, lastY));
    return geometry;
}

}  // namespace korproject
