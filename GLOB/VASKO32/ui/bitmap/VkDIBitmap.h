#pragma once

#include "PLATFORM/Export.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>

// A picture from the image records of the resource chain, with the colour
// table it came with.
class ZEB_EXPORT VkDIBitmap {
public:
    // Non-zero when the picture was found and decoded; otherwise nothing
    // changes and the result is 0.
    int LoadPaletteBitmap(uint32_t id);

    // The colour table of an indexed picture; empty for any other.
    const QList<QRgb>& GetPalette() const { return m_palette; }
    const QImage& GetImage() const { return m_image; }
    bool IsEmpty() const { return m_image.isNull(); }

private:
    QImage m_image;
    QList<QRgb> m_palette;
};
