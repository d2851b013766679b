/*
 * Checks which paths MakePrivateFolder accepts: a missing one, which it creates, and a folder of
 * the user's own, which it closes to others. Links, files and folders of another user are refused.
 * Each case prepares its own path first, then the answer and the resulting mode are compared.
 */
#include "PLATFORM/files/PrivateFolder.h"

#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using PrivateFolder = plat::testing::TempDirTest;

TEST_F(PrivateFolder, OnlyTheUsersOwnFolderIsAccepted)
{
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;  // false: cannot be made here
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string&) { return true; }, true},
        {"own, open to others",
         [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0777) == 0; }, true},
        {"symbolic link to an own folder",
         [this](const std::string& p) {
             std::filesystem::create_symlink(tmp.Path(), p);
             return true;
         },
         false},
        {"a file",
         [](const std::string& p) {
             std::FILE* f = std::fopen(p.c_str(), "w");
             return f && std::fclose(f) == 0;
         },
         false},
        {"another user's",
         [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), 65534, 65534) == 0; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address of c gives its index in the table, and so a fresh path for each case; c must
        // stay a reference for that.
        const std::string path = tmp.File("zeb-" + std::to_string(&c - cases.data()));
        if (!c.make(path)) {
            EXPECT_NE(geteuid(), 0u);  // only root can give a folder away
            continue;
        }
        EXPECT_EQ(plat::MakePrivateFolder(path), c.accepted);
        struct stat st {};
        if (c.accepted) {
            // lstat does not follow a link, so the mode read is that of the path itself.
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
}

}  // namespace
