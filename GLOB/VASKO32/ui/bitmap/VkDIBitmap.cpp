/*
 * Looks up an image record by its id, decodes it through QImage and keeps picture and colour table
 * together.
 */
#include "VASKO32/ui/bitmap/VkDIBitmap.h"

#include "VASKO32/entry/Resources.h"
#include "VASKO32/ui/images/FrameworkImages.h"

int VkDIBitmap::LoadPaletteBitmap(uint32_t id)
{
    vasko32::RegisterFrameworkImages();
    const auto bytes = vasko32::FindResImage(id);
    if (!bytes) return 0;
    QImage image;
    if (!image.loadFromData(bytes->data(), static_cast<int>(bytes->size()))) return 0;
    // Read before the move below empties image.
    m_palette = image.colorTable();  // empty unless the image is indexed
    m_image = std::move(image);
    return 1;
}
