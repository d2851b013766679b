/*
 * Tests the list of recently opened projects: its order and limit, its way through the profile,
 * and the text of its menu entries. The profile lies in a temporary folder, so a list can be
 * written and read back by a second object.
 */
#include "KORPROJECT/app/core/app/RecentFileList.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace korproject {
namespace {

class RecentFileListTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override { plat::SetProfileKey("VELTRAX", "TALMIR Q Manager"); }
    plat::testing::ScopedEnv m_registry{"ZEB_REGISTRY_DIR", tmp.Path()};
};

TEST_F(RecentFileListTest, NewestFirstEachPathOnceAtMostEight)
{
    CRecentFileList list;
    for (int i = 1; i <= 9; ++i) list.Add("/p/" + std::to_string(i) + ".prj");
    list.Add("/p/5.prj");
    list.Add("");
    // The ninth path pushes out "/p/1.prj". Adding "/p/5.prj" again moves it to the front without
    // a second entry, and the empty path is ignored.
    const std::vector<std::string> want = {"/p/5.prj", "/p/9.prj", "/p/8.prj", "/p/7.prj",
                                           "/p/6.prj", "/p/4.prj", "/p/3.prj", "/p/2.prj"};
    EXPECT_EQ(list.Paths(), want);
    list.WriteList();
    EXPECT_EQ(plat::GetProfileString("Recent File List", "File1", ""), "/p/5.prj");

    list.Remove(0);
    // An index past the end changes nothing.
    list.Remove(9);
    list.WriteList();
    CRecentFileList read;
    read.ReadList();
    EXPECT_EQ(read.Paths(), std::vector<std::string>(want.begin() + 1, want.end()));
    // Seven paths are left, so writing must also clear the File8 that the earlier, longer list
    // stored.
    EXPECT_EQ(plat::GetProfileString("Recent File List", "File8", "none"), "none");
}

TEST(RecentFileMenuTextTest, NumberedAndShortened)
{
    // The index counts from 0, the menu from 1; "&" makes the digit the entry's access key.
    EXPECT_EQ(RecentFileMenuText(0, "/home/u/Messungen/Anlage 4/Netz.prj"), "&1 /.../Messungen/Anlage 4/Netz.prj");
    EXPECT_EQ(RecentFileMenuText(7, "/a.prj"), "&8 /a.prj");
}

}  // namespace
}  // namespace korproject
