/*
 * Keeps registered pictures in one table behind a mutex and lets bitmaps copy them out by id.
 * Since LoadBitmap copies the pixels, replacing or unregistering a picture leaves loaded bitmaps
 * unchanged.
 */
#include "PLATFORM/gdi/Bitmap.h"

#include <map>
#include <mutex>

namespace {

struct Picture {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

std::mutex g_tableLock;

// Built on first use, so registration during static initialisation finds it ready. Callers hold
// g_tableLock.
std::map<uint16_t, Picture>& Table()
{
    static std::map<uint16_t, Picture> table;
    return table;
}

bool ValidShape(int32_t width, int32_t height, size_t count)
{
    // Multiplied in 64 bits: 65536 × 65536 would wrap to 0 in 32 bits and match an empty vector.
    // The sign checks come first because a negative side would turn huge in the cast.
    return width > 0 && height > 0 && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) == count;
}

}  // namespace

namespace plat {

bool RegisterBitmap(uint16_t id, int32_t width, int32_t height, std::vector<uint32_t> pixels)
{
    if (!ValidShape(width, height, pixels.size())) return false;
    std::lock_guard lock(g_tableLock);
    // A second registration under the same id replaces the first.
    Table()[id] = Picture{width, height, std::move(pixels)};
    return true;
}

void UnregisterBitmap(uint16_t id)
{
    std::lock_guard lock(g_tableLock);
    Table().erase(id);
}

}  // namespace plat

bool CBitmap::LoadBitmap(uint32_t id)
{
    std::lock_guard lock(g_tableLock);
    // 0x12340065 looks up 0x0065.
    const auto it = Table().find(static_cast<uint16_t>(id & 0xFFFF));
    if (it == Table().end()) {
        m_width = m_height = 0;
        m_pixels.clear();
        return false;
    }
    m_width = it->second.width;
    m_height = it->second.height;
    m_pixels = it->second.pixels;
    return true;
}

bool CBitmap::SetPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels)
{
    const bool valid = ValidShape(width, height, pixels.size());
    if (!valid) {
        width = height = 0;
        pixels.clear();
    }
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    return valid;
}
