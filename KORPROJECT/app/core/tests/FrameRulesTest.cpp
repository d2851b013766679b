/*
 * Tests the main window's rules that need no window: how a path is shortened, what the transfer
 * pane says, and where the frame is placed. The pane's text uses the same shortening as the path
 * tests. Geometry is covered in three steps, from clamping given values and fitting a first start
 * to the screen up to storing and reading through the profile.
 */
#include "KORPROJECT/app/core/frame/ShortenedPath.h"
#include "KORPROJECT/app/core/frame/TransferPane.h"
#include "KORPROJECT/app/core/frame/WindowGeometry.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace korproject {
namespace {

TEST(ShortenedPathTest, KeepsTwentyCharactersOfTheEnd)
{
    struct Case {
        const char* path;
        const char* shown;
    };
    // Whole folders are kept from the end until at least 20 characters stand, separators included.
    // "/Netz.prj" has 9 and "/Anlage 4" makes it 18, so "/Messungen" is kept too, which gives 28.
    // "/Anlage 4/Netz/DATA3" has exactly 20 and stops there.
    const Case cases[] = {
        {"/home/u/Messungen/Anlage 4/Netz.prj", "/.../Messungen/Anlage 4/Netz.prj"},
        {"/Messungen/Anlage 4/Netz.prj", "/Messungen/Anlage 4/Netz.prj"},
        {"/home/u/Messungen/Anlage 4/Netz/DATA3", "/.../Anlage 4/Netz/DATA3"},
        {"/a.prj", "/a.prj"},
        {"a.prj", "a.prj"},
        {"/a/b/c/d/e/f/g/h/i/j/k/l/m/n.prj", "/.../g/h/i/j/k/l/m/n.prj"},
        // A long name alone: the folders go, the name keeps no separator before it.
        {"/ein/sehr/langer/Dateiname_der_reicht.prj", "/...Dateiname_der_reicht.prj"},
        // A relative folder without a separator left ends the loop.
        {"Daten/x.prj", "/.../x.prj"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenedPath(c.path), c.shown) << c.path;
}

TEST(TransferPaneTest, TextFollowsTheMastersFlags)
{
    // With the first flag off the text is empty, whatever the second flag and the folder say. With
    // it on, the second decides whether the folder follows.
    EXPECT_EQ(TransferPaneText({false, true, "/x"}), "");
    EXPECT_EQ(TransferPaneText({true, false, "/x"}), "Daten\xFC" "bertragung l\xE4uft");
    // The pane names where the values go: the data folder, not the project file.
    EXPECT_EQ(TransferPaneText({true, true, "/home/u/Messungen/Anlage 4/Netz/DATA3"}),
              "Daten\xFC" "bertragung l\xE4uft  => /.../Anlage 4/Netz/DATA3");
}

TEST(WindowGeometryTest, ClampEachValue)
{
    struct Case {
        WindowGeometry in;
        WindowGeometry out;
    };
    // Each value is judged alone: 0 to 2048 stays, a negative one becomes 0, and one above 2048
    // falls back to its field's default (0, 0, 640, 480), not to the limit. So a width of 5000
    // gives 640 and a height of 2049 gives 480.
    const Case cases[] = {
        {{0, 0, 640, 480}, {0, 0, 640, 480}},
        {{-10, 0, 5000, 480}, {0, 0, 640, 480}},
        {{0, 0, 640, 2048}, {0, 0, 640, 2048}},
        {{0, 0, 640, 2049}, {0, 0, 640, 480}},
        {{2049, 2048, 2048, -1}, {0, 2048, 2048, 0}},
        {{5, -7, -640, 100}, {5, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        const WindowGeometry got = ClampWindowGeometry(c.in);
        EXPECT_EQ(got, c.out) << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height;
    }
}

// A first start's frame lies in the screen's available area, so the status
// bar shows on a 640 x 480 screen and beside a panel.
TEST(WindowGeometryTest, FirstStartFitsTheAvailableArea)
{
    struct Case {
        WindowGeometry available;
        FrameMargins frame;
        WindowGeometry inside;  // the frame's position, the inside's size
    };
    const FrameMargins titled{4, 28, 4, 4};
    // The frame takes the area's corner, and the inside is what the margins leave, at most 640 x
    // 480. An area of 640 x 448 with the titled frame leaves 640 - 8 = 632 and 448 - 32 = 416. One
    // of 6 x 20 is smaller than the margins, so both sizes end at 0, not below.
    const Case cases[] = {
        {{0, 0, 1920, 1050}, {}, {0, 0, 640, 480}},
        {{0, 0, 1920, 1050}, titled, {0, 0, 640, 480}},
        {{0, 0, 640, 480}, {2, 2, 2, 2}, {0, 0, 636, 476}},
        {{0, 0, 644, 484}, {2, 2, 2, 2}, {0, 0, 640, 480}},
        {{0, 32, 640, 448}, titled, {0, 32, 632, 416}},
        {{48, 0, 592, 480}, {}, {48, 0, 592, 480}},
        {{1920, 0, 1280, 1024}, titled, {1920, 0, 640, 480}},
        {{0, 0, 320, 200}, titled, {0, 0, 312, 168}},
        {{0, 0, 6, 20}, titled, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const WindowGeometry got = FirstStartGeometry(c.available, c.frame);
        EXPECT_EQ(got, c.inside) << c.available.x << "," << c.available.y << " " << c.available.width << "x"
                                 << c.available.height << " frame top " << c.frame.top;
    }
}

// Points the profile at the test's temporary folder, so no test sees the user's settings or
// another test's. m_registry is a member because it needs the base's tmp, which is built before it
// and destroyed after it.
class WindowProfileTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override { plat::SetProfileKey("VELTRAX", "TALMIR Q Manager"); }
    plat::testing::ScopedEnv m_registry{"ZEB_REGISTRY_DIR", tmp.Path()};
};

TEST_F(WindowProfileTest, DefaultsWithoutSectionAndClampedValues)
{
    EXPECT_EQ(ReadWindowGeometry(), (WindowGeometry{0, 0, 640, 480}));
    EXPECT_FALSE(HasStoredWindowGeometry());
    plat::WriteProfileInt("Window", "Height", 2048);
    // One stored value, here the height, is enough to count as stored geometry.
    EXPECT_TRUE(HasStoredWindowGeometry());
    WriteWindowGeometry({-10, 20, 5000, 2048});
    // Writing stores the values as given, -10 included; the clamping happens when they are read.
    // Hence x comes back as 0 and the width of 5000 as 640.
    EXPECT_EQ(plat::GetProfileInt("Window", "Position x", 1), -10);
    EXPECT_EQ(ReadWindowGeometry(), (WindowGeometry{0, 20, 640, 2048}));
}

}  // namespace
}  // namespace korproject
