/*
 * Supplies the defaults of a tree item (no symbol, no children, equal to nothing), caches its
 * symbol strip and builds its path through the parent links.
 */
#include "VASKO32/ui/treelist/TreeLBInfo.h"

#include "VASKO32/ui/bitmap/VkDIBitmap.h"

ZEB_IMPLEMENT_DYNAMIC(TreeLBInfo, CObject)

TreeLBInfo::TreeLBInfo() = default;
TreeLBInfo::~TreeLBInfo() = default;

uint16_t TreeLBInfo::GetBitmapId() const
{
    return 0;
}

int TreeLBInfo::HasChildren() const
{
    return 0;
}

int TreeLBInfo::IsEqual(const TreeLBInfo*) const
{
    return 0;
}

const QImage* TreeLBInfo::GetBitmap()
{
    if (m_bitmap) return m_bitmap.get();
    const uint16_t id = GetBitmapId();
    // A failed load or wrong size is not remembered, so the next call tries again.
    if (id == 0) return nullptr;
    VkDIBitmap bitmap;
    if (!bitmap.LoadPaletteBitmap(id)) return nullptr;
    const QImage& image = bitmap.GetImage();
    if (image.width() != kStripWidth || image.height() != kStripHeight) return nullptr;
    m_bitmap = std::make_unique<QImage>(image);
    return m_bitmap.get();
}

std::string TreeLBInfo::GetPath() const
{
    if (!m_parent) return GetText();
    // Recursion puts the top item first: "R", then "R/b", then "R/b/x".
    return m_parent->GetPath() + "/" + GetText();
}
