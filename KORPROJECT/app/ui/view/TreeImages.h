#pragma once

#include <QPixmap>

#include <map>
#include <vector>

class CImageList;

// An image list of the components as the tree control paints it.
struct TreeImages {
    std::vector<QPixmap> images;
    std::map<int, int> overlays;  // overlay number → image index
    QSize size;

    // The image of the index; a null pixmap for one not in the list.
    QPixmap Image(int index) const;
    // Every image, its mask colour transparent; empty for no list.
    static TreeImages From(const CImageList* list);
};
