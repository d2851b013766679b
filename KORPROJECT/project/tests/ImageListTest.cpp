// The tree control's image lists from the bitmap table.

#include "KORPROJECT/project/ImageLists.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Checks the image lists built for the project tree from registered bitmaps and the icon size in
// the profile. The fixture registers single-coloured pictures whose pixel value is their own id,
// so a test can follow an image index back to the bitmap it came from. A list has to be built
// before the image indexes of nodes are compared with it.
class ImageListTest : public plat::testing::TempDirTest {
protected:
    ImageListTest()
    {
        plat::SetProfileKey("Test", "KorQProjectModel");
        // Each picture one colour, its id, so the test can tell them apart.
        for (uint16_t id : {154, 156, 157, 165, 166})
            Register(id, 16, 16);
        for (uint16_t id : {153, 155, 158})
            Register(id, 32, 32);
        Register(173, 64, 16);
    }
    ~ImageListTest() override
    {
        // The bitmap table outlives the fixture, so the pictures are taken out again for the tests
        // that follow.
        for (uint16_t id : {153, 154, 155, 156, 157, 158, 165, 166, 173})
            plat::UnregisterBitmap(id);
    }

    static void Register(uint16_t id, int32_t width, int32_t height)
    {
        plat::RegisterBitmap(id, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, id));
    }

    // Member initialisers run before the constructor's body, so the registry folder is already
    // redirected when the profile key is set there.
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
};

TEST_F(ImageListTest, NormalImagesFollowTheIconSizeOfTheProfile)
{
    const struct {
        int size;
        int32_t imageSize;
        int classImages;
    } cases[] = {{2, 32, 6}, {1, 16, 6}, {7, 16, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::WriteProfileInt("Icons", "Size", c.size));
        // The profile is read on each build, so the size just written takes effect without a
        // restart.
        CImageList* list = NvComponent::BuildImageList(0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(NvComponent::GetIconSize(), c.size);
        EXPECT_EQ(list->Width(), c.imageSize) << c.size;
        ASSERT_EQ(list->Images().size(), static_cast<size_t>(c.classImages + 2)) << c.size;
        // The two overlays come after the class images: with 6 of them they sit at 6 and 7 of 8
        // images, with none at 0 and 1 of 2.
        EXPECT_EQ(list->GetOverlayImage(1), c.classImages);
        EXPECT_EQ(list->GetOverlayImage(2), c.classImages + 1);
        EXPECT_EQ(list->Images()[c.classImages].maskColor, 0xFFFFFFu);

        NvDevice device;
        NvNode node;
        // Size 7 has no class pictures, so both indexes fall back to 0 and there is no picture to
        // compare.
        if (c.classImages == 0) {
            EXPECT_EQ(device.GetImageIndex(), 0u);
            EXPECT_EQ(node.GetSelectedImageIndex(), 0u);
            continue;
        }
        const uint32_t devicePicture = c.size == 1 ? 157 : 158;
        EXPECT_EQ(list->Images()[device.GetImageIndex()].pixels[0], devicePicture) << c.size;
        EXPECT_EQ(list->Images()[device.GetSelectedImageIndex()].pixels[0], devicePicture) << c.size;
        EXPECT_EQ(list->Images()[node.GetImageIndex()].pixels[0], c.size == 1 ? 156u : 155u) << c.size;
    }
}

TEST_F(ImageListTest, StateImagesAreCutFromOneBitmapOnce)
{
    ASSERT_TRUE(plat::WriteProfileInt("Icons", "Size", 2));
    NvComponent::BuildImageList(0);
    CImageList* states = NvComponent::BuildImageList(2);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->Width(), 16);  // half the 32-pixel reference
    // The bitmap is 64 pixels wide and each image 16, which gives 64 / 16 = 4.
    EXPECT_EQ(states->Images().size(), 4u);
    EXPECT_EQ(states->Images()[3].maskColor, 5u);
    EXPECT_EQ(NvComponent::BuildImageList(2), states);
    EXPECT_EQ(NvComponent::BuildImageList(1), nullptr);
}

// A view made before the program registered its pictures must not keep an
// empty state list for the rest of the process.
TEST_F(ImageListTest, StateImagesAskedBeforeTheirBitmapIsThereAreCutOnceItIs)
{
    ASSERT_TRUE(plat::WriteProfileInt("Icons", "Size", 2));
    plat::UnregisterBitmap(173);
    NvComponent::BuildImageList(2);
    Register(173, 64, 16);
    CImageList* states = NvComponent::BuildImageList(2);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->Images().size(), 4u);
}

}  // namespace
