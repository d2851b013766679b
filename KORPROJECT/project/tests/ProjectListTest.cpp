// The known projects in the application profile.

#include "KORPROJECT/project/ProjectList.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ProjectListTest : public plat::testing::TempDirTest {
protected:
    ProjectListTest() { plat::SetProfileKey("Test", "KorQProjectModel"); }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    ProjectList list{"ProjectFiles"};
};

TEST_F(ProjectListTest, AnEmptyProfileGivesNumberOne)
{
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Find("/p/a.prj"), 0);
    EXPECT_EQ(list.Add("/p/a.prj"), 1);
    EXPECT_EQ(plat::GetProfileString("ProjectFiles", "Project1"), "/p/a.prj");
    EXPECT_EQ(plat::GetProfileInt("ProjectFiles", "Count", -1), 1);
}

// Paths compare absolute and lexically normal; letter case counts.
TEST_F(ProjectListTest, ASecondSpellingOfAListedPathKeepsItsNumber)
{
    ASSERT_EQ(list.Add("/p/a.prj"), 1);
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
    EXPECT_EQ(list.Add("/p/a.prj"), 3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find("/p/b.prj"), 2);
}

}  // namespace
