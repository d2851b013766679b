/*
 * Checks that a temporary folder holds a file's exact bytes and disappears when its object goes
 * out of scope.
 */
#include "PLATFORM/testing/TempDir.h"

#include <filesystem>

using plat::testing::TempDir;

TEST(TempDir, HoldsFilesAndIsRemovedWithThem)
{
    std::string path;
    {
        TempDir dir;
        path = dir.Path();
        // The explicit length keeps the zero byte and the "y" after it.
        const std::string file = dir.Write("sub/a.bin", std::string("x\0y", 3));
        EXPECT_EQ(TempDir::Read(file), std::string("x\0y", 3));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}
