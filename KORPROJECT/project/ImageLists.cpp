/*
 * Cuts bitmaps into equally sized images and keeps overlay numbers that point into the list.
 * Images are only ever appended, so an index once given out stays valid.
 */
#include "KORPROJECT/project/ImageLists.h"

#include <algorithm>

int CImageList::Add(const CBitmap& bitmap, uint32_t maskColor)
{
    if (bitmap.IsEmpty() || m_width <= 0 || m_height <= 0) return -1;
    const int first = static_cast<int>(m_images.size());
    // Whole columns only, but at least one: at list width 16 a bitmap 40 wide gives two images and
    // its last 8 pixels are left out, while one 10 wide gives a single image with 6 columns of
    // mask colour.
    const int32_t columns = std::max<int32_t>(1, bitmap.Width() / m_width);
    for (int32_t column = 0; column < columns; ++column) {
        Image image{std::vector<uint32_t>(static_cast<size_t>(m_width) * m_height, maskColor), maskColor};
        const int32_t left = column * m_width;
        const int32_t width = std::min(m_width, bitmap.Width() - left);
        const int32_t height = std::min(m_height, bitmap.Height());
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(bitmap.Pixels().begin() + static_cast<size_t>(y) * bitmap.Width() + left, width,
                        image.pixels.begin() + static_cast<size_t>(y) * m_width);
        m_images.push_back(std::move(image));
    }
    return first;
}

bool CImageList::SetOverlayImage(int image, int overlay)
{
    if (image < 0 || image >= static_cast<int>(m_images.size()) || overlay < 1) return false;
    m_overlays[overlay] = image;
    return true;
}

int CImageList::GetOverlayImage(int overlay) const
{
    const auto found = m_overlays.find(overlay);
    return found == m_overlays.end() ? -1 : found->second;
}
