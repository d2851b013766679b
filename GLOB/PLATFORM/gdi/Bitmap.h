#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/gdi/GdiObject.h"

#include <cstdint>
#include <vector>

// A picture of width × height pixels, 32 bits each (0xAARRGGBB), row by row.
class ZEB_EXPORT CBitmap : public CGdiObject {
public:
    CBitmap() = default;

    // Loads the picture that a module registered under the id's low 16 bits;
    // false and an empty bitmap when none is registered.
    bool LoadBitmap(uint32_t id);
    // False (and an empty bitmap) when the pixel count is not width × height.
    bool SetPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels);

    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

namespace plat {

// The process-wide table of bitmap resources, filled by modules at start-up.
// A picture whose pixel count does not match width × height is refused.
ZEB_EXPORT bool RegisterBitmap(uint16_t id, int32_t width, int32_t height,
                               std::vector<uint32_t> pixels);
ZEB_EXPORT void UnregisterBitmap(uint16_t id);

}  // namespace plat
