#include "KORPROJECT/app/core/startup/ProgramFiles.h"

#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace korproject {
namespace {

class LogFolderTest : public plat::testing::TempDirTest {};

// An installed program's folder belongs to root: the log goes to the user's
// state folder then, made when missing.
TEST_F(LogFolderTest, BesideTheProgramOnlyWhereItMayWrite)
{
    const std::string program = tmp.File("bin");
    std::filesystem::create_directories(program);
    const std::string state = tmp.File("state");
    plat::testing::ScopedEnv stateHome("XDG_STATE_HOME", state);

    EXPECT_EQ(LogFolder(program), program);
    EXPECT_EQ(LogFolder(tmp.File("missing")), state + "/KorQProject");
    EXPECT_TRUE(std::filesystem::is_directory(state + "/KorQProject"));
    EXPECT_EQ(LogFolder(tmp.Write("file", "")), state + "/KorQProject");
    if (geteuid() != 0) {  // root writes in any folder
        chmod(program.c_str(), 0555);
        EXPECT_EQ(LogFolder(program), state + "/KorQProject");
        chmod(program.c_str(), 0755);
    }

    plat::testing::ScopedEnv noStateHome("XDG_STATE_HOME", std::nullopt);
    plat::testing::ScopedEnv home("HOME", tmp.Path());
    EXPECT_EQ(LogFolder(tmp.File("missing")), tmp.Path() + "/.local/state/KorQProject");
}

}  // namespace
}  // namespace korproject
