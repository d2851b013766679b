#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "ProjectFixture.h"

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

// The master's folders follow the document's file, not the current folder.
TEST(ProjectBasePathTest, TheMasterFindsItsFolderThroughTheDocument)
{
    projecttest::FakeDocument document;
    document.Own(std::make_unique<NvMaster>());
    EXPECT_EQ(document.master->GetProjectFolder(), "");
    document.path = "/d/a.b/Netz.prj";
    EXPECT_EQ(document.master->GetProjectFolder(), "/d/a.b/Netz");
    EXPECT_EQ(document.master->GetLayoutPath(), "/d/a.b/Netz/MASTER.lay");
}

}  // namespace
