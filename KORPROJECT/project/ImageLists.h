#pragma once

#include "PLATFORM/gdi/Bitmap.h"

#include <cstdint>
#include <map>
#include <vector>

// A list of equally sized images with a transparent colour each, and
// overlay slots naming images of the list; the user interface turns it into
// its own.
class CImageList {
public:
    struct Image {
        std::vector<uint32_t> pixels;  // Width() × Height(), as in CBitmap
        uint32_t maskColor;            // 0x00RRGGBB; the pixels of that colour are transparent
    };

    CImageList(int32_t width, int32_t height) : m_width(width), m_height(height) {}

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Adds the bitmap cut into images of the list's size from the left (a
    // smaller one padded with the mask colour); the index of the first one,
    // -1 when it is empty.
    int Add(const CBitmap& bitmap, uint32_t maskColor);
    // Overlay n (1 ...) shows the image of that index; false for an index
    // not in the list.
    bool SetOverlayImage(int image, int overlay);
    // -1 for an overlay not set.
    int GetOverlayImage(int overlay) const;
    const std::vector<Image>& Images() const { return m_images; }

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<Image> m_images;
    std::map<int, int> m_overlays;
};
