/*
 * Builds the tree's image lists from bitmap resources and gives components their image indexes.
 * Components register icon records; building the normal list loads each record's bitmaps for the
 * current icon size and writes the resulting indexes back into the record, where the index getters
 * read them. So the normal list must be built before those indexes mean anything. Records, lists
 * and icon size live in one shared object.
 */
#include "KORPROJECT/project/ImageLists.h"
#include "KORPROJECT/project/NvComponent.h"
#include "PLATFORM/profile/AppProfile.h"

#include <memory>
#include <vector>

// The image lists of the tree control, shared by all components.
namespace {

constexpr uint32_t kBitmapSmallReference = 154;
constexpr uint32_t kBitmapLargeReference = 153;
constexpr uint32_t kBitmapOverlay1 = 165;
constexpr uint32_t kBitmapOverlay2 = 166;
constexpr uint32_t kBitmapStates = 173;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kStateMaskColor = 5;

// The records are held by plain pointer and written to during a build, so they must outlive their
// registration here.
struct Images {
    std::vector<_BMPIDS*> records;
    std::unique_ptr<CImageList> normal;
    std::unique_ptr<CImageList> state;
    int iconSize = 2;
    bool rebuild = true;
};

// Made on first use, so a record can be registered during static initialisation whatever the order
// of the source files.
Images& TheImages()
{
    static Images images;
    return images;
}

void LoadReference(CBitmap& reference, int iconSize)
{
    reference.LoadBitmap(iconSize == 2 ? kBitmapLargeReference : kBitmapSmallReference);
}

// A bitmap that adds nothing gives -1 from Add, which becomes 0xFFFFFFFF here; cast back to int
// for an overlay it is -1 again, and SetOverlayImage rejects it.
uint32_t AddBitmap(CImageList& list, uint32_t bitmapId, uint32_t maskColor)
{
    CBitmap bitmap;
    bitmap.LoadBitmap(bitmapId);
    return static_cast<uint32_t>(list.Add(bitmap, maskColor));
}

CImageList* BuildNormalImages()
{
    Images& images = TheImages();
    // Must come first: it sets the size that picks the reference bitmap below, and it raises the
    // rebuild flag, so each call starts with an empty list and the indexes count from 0 again. The
    // list of an earlier call is deleted then, and pointers to it end with it.
    NvComponent::SetIconSize(plat::GetProfileInt("Icons", "Size", 2));
    CBitmap reference;
    LoadReference(reference, images.iconSize);
    if (images.rebuild) {
        images.normal = std::make_unique<CImageList>(reference.Width(), reference.Height());
        images.rebuild = false;
    }
    CImageList& list = *images.normal;
    for (_BMPIDS* ids : images.records) {
        // Only the indexes of the current size are renewed; those of the other size keep their old
        // values.
        if (images.iconSize == 1) {
            ids->smallImage = AddBitmap(list, ids->smallBitmap, kWhite);
            ids->smallSelectedImage = AddBitmap(list, ids->smallSelectedBitmap, kWhite);
        } else if (images.iconSize == 2) {
            ids->largeImage = AddBitmap(list, ids->largeBitmap, kWhite);
            ids->largeSelectedImage = AddBitmap(list, ids->largeSelectedBitmap, kWhite);
        }
    }
    list.SetOverlayImage(static_cast<int>(AddBitmap(list, kBitmapOverlay1, kWhite)), 1);
    list.SetOverlayImage(static_cast<int>(AddBitmap(list, kBitmapOverlay2, kWhite)), 2);
    return &list;
}

CImageList* BuildStateImages()
{
    Images& images = TheImages();
    // An empty list is not kept: the pictures may not be registered yet.
    if (!images.state || images.state->Images().empty()) {
        CBitmap reference;
        LoadReference(reference, images.iconSize);
        CBitmap states;
        states.LoadBitmap(kBitmapStates);
        // The reference bitmap gives only the cell width, half its height: a reference 32 high
        // makes states 16 wide. The height is that of the state bitmap itself.
        images.state = std::make_unique<CImageList>(reference.Height() / 2, states.Height());
        images.state->Add(states, kStateMaskColor);
    }
    return images.state.get();
}

}  // namespace

void NvComponent::AddBitmapIds(_BMPIDS* ids) { TheImages().records.push_back(ids); }

void NvComponent::SetIconSize(int size)
{
    TheImages().iconSize = size;
    TheImages().rebuild = true;
}

int NvComponent::GetIconSize() { return TheImages().iconSize; }

CImageList* NvComponent::BuildImageList(int kind)
{
    switch (kind) {
    case 0: return BuildNormalImages();
    case 2: return BuildStateImages();
    default: return nullptr;
    }
}

uint32_t NvComponent::GetImageIndex()
{
    const _BMPIDS* ids = GetImage();
    if (!ids) return 0;
    switch (GetIconSize()) {
    case 1: return ids->smallImage;
    case 2: return ids->largeImage;
    default: return 0;
    }
}

uint32_t NvComponent::GetSelectedImageIndex()
{
    const _BMPIDS* ids = GetImage();
    if (!ids) return 0;
    switch (GetIconSize()) {
    case 1: return ids->smallSelectedImage;
    case 2: return ids->largeSelectedImage;
    default: return 0;
    }
}
