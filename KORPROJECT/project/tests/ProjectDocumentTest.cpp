#include "KORPROJECT/project/ProjectDocument.h"

#include <gtest/gtest.h>

namespace {

// One rule for the project folder: the last extension of the file name only.
TEST(ProjectBasePathTest, CutsTheLastExtensionOfTheFileNameOnly)
{
    const struct {
        const char* file;
        const char* folder;
    } cases[] = {
        {"/d/Netz.prj", "/d/Netz"},
        {"/d/a.b/Proj", "/d/a.b/Proj"},
        {"/d/a.b/Proj.prj", "/d/a.b/Proj"},
        {"/d/Netz.alt.prj", "/d/Netz.alt"},
        {"/d/.prj", "/d/.prj"},
        {"Netz.prj", "Netz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectBasePath(c.file), c.folder) << c.file;
}

}  // namespace
