// The known projects in the application profile.

#include "KORPROJECT/project/ProjectList.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks how ProjectList numbers, finds and removes project paths kept in the "ProjectFiles"
// section of the application profile. The fixture points the registry at the test's temporary
// folder, so each test starts from an empty list. The tests act through the list and read some
// entries back with the plat profile functions, which shows what was stored as well as what the
// list reports.
class ProjectListTest : public plat::testing::TempDirTest {
protected:
    // The members are initialised before this body runs, so the registry folder is already set
    // when the key is named.
    ProjectListTest() { plat::SetProfileKey("Test", "KorQProjectModel"); }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    ProjectList list{"ProjectFiles"};
};

TEST_F(ProjectListTest, AnEmptyProfileGivesNumberOne)
{
    EXPECT_EQ(list.GetCount(), 0);
    // Numbers start at 1, which leaves 0 to mean not listed.
    EXPECT_EQ(list.Find("/p/a.prj"), 0);
    EXPECT_EQ(list.Add("/p/a.prj"), 1);
    EXPECT_EQ(plat::GetProfileString("ProjectFiles", "Project1"), "/p/a.prj");
    // The default of -1 tells a missing count from a stored 0.
    EXPECT_EQ(plat::GetProfileInt("ProjectFiles", "Count", -1), 1);
}

// Paths compare absolute and lexically normal; letter case counts.
TEST_F(ProjectListTest, ASecondSpellingOfAListedPathKeepsItsNumber)
{
    ASSERT_EQ(list.Add("/p/a.prj"), 1);
    // Worked out from the text alone, so the file need not exist: from /home/u it gives
    // ../../p/a.prj.
    const std::string relative =
        std::filesystem::path("/p/a.prj").lexically_relative(std::filesystem::current_path()).string();
    const struct {
        std::string path;
        int number;
    } cases[] = {
        {"/p/a.prj", 1},
        {"/p/./a.prj", 1},
        {"/p/x/../a.prj", 1},
        {"//p//a.prj", 1},
        {relative, 1},
        {"/P/a.prj", 0},
        {"/p/A.prj", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.Find(c.path), c.number) << c.path;

    EXPECT_EQ(list.Add("/p/x/../a.prj"), 1);
    EXPECT_EQ(plat::GetProfileString("ProjectFiles", "Project1"), "/p/a.prj");  // nothing written
    EXPECT_EQ(list.Add("/p/A.prj"), 2);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(ProjectListTest, RemovedNumbersAreNeverReused)
{
    ASSERT_EQ(list.Add("/p/a.prj"), 1);
    ASSERT_EQ(list.Add("/p/b.prj"), 2);
    list.Remove(1);
    EXPECT_EQ(list.GetPath(1), ProjectList::kNoProject);
    EXPECT_EQ(list.Find("/p/a.prj"), 0);
    // Removal leaves the count at 2, so the path comes back as 2 + 1 = 3; the count is the highest
    // number given, not the number of live entries.
    EXPECT_EQ(list.Add("/p/a.prj"), 3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find("/p/b.prj"), 2);
}

// A path the profile refuses is no entry: the caller learns it, and the next
// path still gets the next number.
TEST_F(ProjectListTest, APathThatCannotBeStoredIsRefused)
{
    ASSERT_EQ(list.Add("/p/a.prj"), 1);
    for (const char* path : {"/p/two\nlines.prj", "/p/two\rlines.prj"}) {
        EXPECT_EQ(list.Add(path), 0) << path;
        EXPECT_EQ(list.GetCount(), 1) << path;
    }
    EXPECT_EQ(list.Add("/p/b.prj"), 2);
}

// Adding to a long list reads the profile as often as adding to a short one.
TEST_F(ProjectListTest, AnAddReadsTheProfileAsOftenWhateverTheLength)
{
    const auto readsOfNextAdd = [&] {
        // The count makes the path new at each call; it is read before the counter, so that read
        // is not measured.
        const std::string path = "/p/next" + std::to_string(list.GetCount()) + ".prj";
        const uint64_t before = plat::ProfileFileReads();
        EXPECT_NE(list.Add(path), 0);
        return plat::ProfileFileReads() - before;
    };
    while (list.GetCount() < 10)
        ASSERT_NE(list.Add("/p/" + std::to_string(list.GetCount()) + ".prj"), 0);
    const uint64_t readsOfShortList = readsOfNextAdd();
    EXPECT_LE(readsOfShortList, 2u) << "one read for the list, one under the lock for the save";
    {
        plat::KeyStoreScope profile(HKEY_CURRENT_USER);
        // The list holds 11 paths by now, so this writes numbers 12 to 2000 past Add, which leaves
        // the count to be set by hand.
        for (int n = list.GetCount() + 1; n <= 2000; ++n)
            ASSERT_TRUE(plat::WriteProfileString("ProjectFiles", "Project" + std::to_string(n),
                                                 "/p/" + std::to_string(n) + ".prj"));
        list.SetCount(2000);
        ASSERT_TRUE(profile.Flush());
    }
    EXPECT_EQ(readsOfNextAdd(), readsOfShortList);
}

}  // namespace
