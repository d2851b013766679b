// The data folders counted in CONFIG.INI, and the DATA file's size limit.

#include "KORPROJECT/measdata/MeasDataFile.h"
#include "KORPROJECT/project/DataFolders.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nvproject {
namespace {

using plat::testing::TempDir;

class DataFoldersTest : public plat::testing::TempDirTest {
protected:
    std::string Ini() const { return TempDir::Read(ConfigIniPath(tmp.Path())); }
};

TEST_F(DataFoldersTest, ANewFolderSkipsNumbersInUse)
{
    EXPECT_EQ(PrepareDataFolder(tmp.Path(), true), tmp.File("DATA1"));
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=1\r\n");
    std::filesystem::create_directory(tmp.File("DATA2"));
    tmp.Write("DATA3", "a file in the way");
    EXPECT_EQ(PrepareDataFolder(tmp.Path(), true), tmp.File("DATA4"));
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=4\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.File("DATA4")));
}

// The folder of the current count is made when missing (DATA0 without CONFIG.INI).
TEST_F(DataFoldersTest, TheCurrentFolderIsMadeWhenMissing)
{
    EXPECT_EQ(PrepareDataFolder(tmp.Path(), false), tmp.File("DATA0"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.File("DATA0")));
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=0\r\n");
    EXPECT_EQ(PrepareDataFolder(tmp.Path(), false), tmp.File("DATA0"));
}

// Asking for the folder makes nothing but CONFIG.INI.
TEST_F(DataFoldersTest, TakingAFolderOnlyCounts)
{
    EXPECT_EQ(TakeDataFolder(tmp.Path(), false), tmp.File("DATA0"));
    EXPECT_EQ(TakeDataFolder(tmp.Path(), true), tmp.File("DATA1"));
    EXPECT_FALSE(std::filesystem::exists(tmp.File("DATA1")));
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=1\r\n");
}

// A project folder that cannot take files: no endless round over the same number.
TEST_F(DataFoldersTest, AnUnusableProjectFolderGivesNoFolder)
{
    const std::string project = tmp.Write("Proj", "a file, not a folder");
    EXPECT_EQ(PrepareDataFolder(project, true), std::nullopt);
    EXPECT_EQ(PrepareDataFolder(project, false), std::nullopt);
    EXPECT_EQ(TakeDataFolder(project, true), std::nullopt);
    EXPECT_EQ(TempDir::Read(project), "a file, not a folder");
}

// The product of megabytes wrapped in 32 bits from 4096 MB on.
TEST(DataSizeLimitTest, RingBufferMegabytesInSixtyFourBits)
{
    const struct {
        uint32_t megabytes;
        uint32_t limit;
    } cases[] = {
        {0, kMeasNoSizeLimit},
        {1, 1048576},
        {2, 2097152},
        {2047, 2047u * 1048576u},
        {2048, kMeasLargestPosition},
        {4096, kMeasLargestPosition},
        {0xFFFFFFFF, kMeasLargestPosition},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataSizeLimit(c.megabytes), c.limit) << c.megabytes;
}

}  // namespace
}  // namespace nvproject
