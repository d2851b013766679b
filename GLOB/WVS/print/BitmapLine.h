#pragma once

#include "WVS/print/GdiHandle.h"
#include "WVS/print/Line.h"

#include <cstdint>

// A line that is a picture of a fixed size in logical units; copies share
// one bitmap.
class ZEB_EXPORT Bitmap : public Line {
public:
    // Loads the registered bitmap of the id's low 16 bits; an unknown id
    // leaves the picture empty, and nothing is drawn.
    Bitmap(uint32_t resourceId, int width, int height, LineAttribute attribute);
    Bitmap(VkBitmap* bitmap, int width, int height, LineAttribute attribute);
    Bitmap(const Bitmap& other) = default;
    Bitmap& operator=(const Bitmap& other) = default;

    std::unique_ptr<Line> Clone() const override;
    // (|width|, |height|), whatever the surface.
    CSize Size(CDC* dc) override;
    void SetTabs(TabList*) override {}
    void CalcTabs(CDC*) override {}
    CSize Print(CDC* dc, int x, int y) override;

private:
    int m_width;
    int m_height;
    uint32_t m_resourceId;
    VkBitmap m_bitmap;
};
