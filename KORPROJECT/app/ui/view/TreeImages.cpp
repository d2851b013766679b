/*
 * Converts a component image list into pixmaps and an overlay map in one pass, so painting later
 * needs only these copies and not the list.
 */
#include "KORPROJECT/app/ui/view/TreeImages.h"

#include "KORPROJECT/project/ImageLists.h"

#include <QImage>

namespace {

constexpr int kMaxOverlay = 15;  // four state bits

}  // namespace

QPixmap TreeImages::Image(int index) const
{
    return index >= 0 && index < int(images.size()) ? images[size_t(index)] : QPixmap();
}

TreeImages TreeImages::From(const CImageList* list)
{
    TreeImages result;
    if (!list) return result;
    result.size = QSize(list->Width(), list->Height());
    for (const CImageList::Image& image : list->Images()) {
        QImage picture(list->Width(), list->Height(), QImage::Format_ARGB32);
        for (int y = 0; y < list->Height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < list->Width(); ++x) {
                const uint32_t pixel = image.pixels[size_t(y) * size_t(list->Width()) + size_t(x)];
                // The comparison ignores the top byte. With mask 0xFF00FF, pixel 0x00FF00FF
                // becomes fully transparent, while 0x00102030 becomes 0xFF102030, since an alpha
                // of zero would make it invisible.
                line[x] = (pixel & 0xFFFFFF) == image.maskColor ? qRgba(0, 0, 0, 0) : (pixel | 0xFF000000u);
            }
        }
        result.images.push_back(QPixmap::fromImage(picture));
    }
    for (int overlay = 1; overlay <= kMaxOverlay; ++overlay)
        if (const int index = list->GetOverlayImage(overlay); index >= 0) result.overlays[overlay] = index;
    return result;
}
