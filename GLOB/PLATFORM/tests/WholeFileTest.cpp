/*
 * Exercises reading a file whole under a size limit, and appending to a log that gets its header
 * once. The read cases are a table: each entry builds its path in a fresh folder and names the
 * expected result and bytes. The append test is one sequence in which each call depends on the
 * file the earlier ones left.
 */
#include "PLATFORM/files/AppendFile.h"
#include "PLATFORM/files/WholeFile.h"

#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

using plat::FileRead;
using plat::testing::TempDir;

namespace {

using WholeFile = plat::testing::TempDirTest;

TEST_F(WholeFile, ReadsOnlyWholeRegularFilesWithinTheLimit)
{
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> make;  // gives the path
        size_t limit;
        FileRead result;
        std::string bytes;
    };
    // The limit is inclusive: three bytes pass a limit of 3, four are too large, and an empty file
    // passes 0. A path below a regular file fails with ENOTDIR rather than ENOENT, hence Failed
    // and not Missing.
    const std::vector<Case> cases = {
        {"regular", [](const TempDir& d) { return d.Write("f", "abc"); }, 3, FileRead::Ok, "abc"},
        {"empty", [](const TempDir& d) { return d.Write("f", ""); }, 0, FileRead::Ok, ""},
        {"one byte over", [](const TempDir& d) { return d.Write("f", "abcd"); }, 3, FileRead::TooLarge, ""},
        {"missing", [](const TempDir& d) { return d.File("none"); }, 3, FileRead::Missing, ""},
        {"FIFO", [](const TempDir& d) { mkfifo(d.File("p").c_str(), 0600); return d.File("p"); }, 3,
         FileRead::NotRegular, ""},
        {"link to /dev/zero",
         [](const TempDir& d) {
             // /dev/zero never ends and this case sets no limit, so only the check of the file
             // type can stop the read.
             std::filesystem::create_symlink("/dev/zero", d.File("z"));
             return d.File("z");
         },
         plat::kNoSizeLimit, FileRead::NotRegular, ""},
        {"folder", [](const TempDir& d) { return d.Path(); }, 3, FileRead::NotRegular, ""},
        {"below a file", [](const TempDir& d) { return d.Write("f", "x") + "/below"; }, 3, FileRead::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.make(dir);
        // Starts non-empty to show that a failed read also clears the caller's string.
        std::string bytes = "left over";
        EXPECT_EQ(plat::ReadWholeFile(path, bytes, c.limit), c.result);
        EXPECT_EQ(bytes, c.bytes);
        // A file over the limit still opens; only the read cares about size.
        EXPECT_EQ(plat::RegularFileOpens(path), c.result == FileRead::Ok || c.result == FileRead::TooLarge);
    }
}

TEST_F(WholeFile, AppendsAndStartsWithAHeaderOnce)
{
    const std::string path = tmp.File("log");
    // With false, a missing file is an error and is not created.
    EXPECT_FALSE(plat::AppendToFile(path, "x", false));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(plat::StartFileWithHeader(path, "header\n"));
    EXPECT_TRUE(plat::AppendToFile(path, "one\n", false));
    // On a file that already has content this succeeds and leaves it as it is.
    EXPECT_TRUE(plat::StartFileWithHeader(path, "header\n"));
    EXPECT_TRUE(plat::AppendToFile(path, "two\n"));
    EXPECT_EQ(TempDir::Read(path), "header\none\ntwo\n");
    EXPECT_FALSE(plat::StartFileWithHeader(tmp.File("no/such/folder/log"), "header\n"));
}

}  // namespace
