/*
 * Checks that ReplaceFileContents under a ReplaceBatch leaves its targets alone until a commit,
 * and that each target then changes as a whole. Two tests work in one process and compare the
 * bytes on disk, seen through TempDir::Read, with what the batch should have done so far. The
 * third forks a writer that commits batches without end, kills it and inspects the files. The
 * tests share the folder tmp of the fixture, and its listing shows whether a helper file stayed
 * behind.
 */
#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/profile/AtomicFile.h"
#include "PLATFORM/profile/ReplaceBatch.h"
#include "PLATFORM/testing/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;
using plat::testing::TempDir;
using plat::testing::TempDirTest;

namespace {

// directory_iterator promises no order, so the names are sorted before they are compared with a
// fixed list.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using ReplaceBatchFiles = TempDirTest;

TEST_F(ReplaceBatchFiles, TargetsSwapAtCommitAndAReadOfThisThreadSeesItsWrite)
{
    const std::string a = tmp.Write("a", "old a");
    const std::string b = tmp.Write("b", "old b");
    {
        ReplaceBatch batch;
        ASSERT_TRUE(ReplaceFileContents(a, "new a"));
        ASSERT_TRUE(ReplaceFileContents(b, "first b"));
        // Two writes to one target within a batch: b must end as "second b", whatever became of
        // the first pending content.
        ASSERT_TRUE(ReplaceFileContents(b, "second b"));
        EXPECT_EQ(TempDir::Read(a), "old a") << "swapped before Commit";
        EXPECT_EQ(TempDir::Read(b), "old b");
        {
            // The inner Commit also swaps a and b, which were written under the outer batch, and
            // creates c, which had no old file.
            ReplaceBatch joined;  // an inner batch joins: its Commit swaps all
            ASSERT_TRUE(ReplaceFileContents(tmp.File("c"), "new c"));
            ASSERT_TRUE(joined.Commit());
        }
        EXPECT_EQ(TempDir::Read(a), "new a");
        EXPECT_EQ(TempDir::Read(b), "second b") << "the later write must win";
        EXPECT_EQ(TempDir::Read(tmp.File("c")), "new c");

        // The outer batch is still open after the inner commit, so this write is pending again and
        // only the reading thread's own view is checked.
        ASSERT_TRUE(ReplaceFileContents(a, "newer a"));
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(a, bytes), FileRead::Ok);
        EXPECT_EQ(bytes, "newer a") << "a read of this thread must see its own write";
        // No Commit follows, so this write reaches the disk only through the destructor of batch
        // at the closing brace.
        ASSERT_TRUE(ReplaceFileContents(b, "left to the end"));
    }
    EXPECT_EQ(TempDir::Read(b), "left to the end") << "the outermost batch commits at its end";
    EXPECT_EQ(NamesIn(tmp.Path()), (std::vector<std::string>{"a", "b", "c"})) << "a new file left behind";
}

TEST_F(ReplaceBatchFiles, AFailedRenameIsReportedAndTheOtherTargetsAreSwapped)
{
    const std::string a = tmp.Write("a", "old a");
    const std::string b = tmp.Write("b", "old b");
    ReplaceBatch batch;
    ASSERT_TRUE(ReplaceFileContents(a, "new a"));
    ASSERT_TRUE(ReplaceFileContents(b, "new b"));
    // A folder with contents where b was: no file can be renamed over it.
    std::filesystem::remove(b);
    std::filesystem::create_directories(b + "/inside");
    // Cleared first, so that a nonzero value afterwards comes from the failed commit and not from
    // an earlier call.
    errno = 0;
    EXPECT_FALSE(batch.Commit());
    EXPECT_NE(errno, 0);
    EXPECT_EQ(TempDir::Read(a), "new a");
    EXPECT_TRUE(std::filesystem::is_directory(b + "/inside"));
    EXPECT_EQ(NamesIn(tmp.Path()), (std::vector<std::string>{"a", "b"})) << "a new file left behind";
}

// The child: replaces every file in batches over and over, alternating two
// payloads, and says once through the pipe that a batch was committed.
[[noreturn]] void ReplaceForever(const std::vector<std::string>& files, int readyFd)
{
    const std::string payloads[] = {std::string(256 * 1024, 'a'), std::string(256 * 1024, 'b')};
    for (unsigned n = 0;; ++n) {
        // A fresh batch for each round: n = 0 fills all files with 'a', n = 1 with 'b', and so on.
        ReplaceBatch batch;
        for (const std::string& file : files)
            if (!ReplaceFileContents(file, payloads[n % 2]))
                ::_exit(1);
        if (!batch.Commit())
            ::_exit(1);
        // Sent after the first commit, so the parent cannot kill the child before one batch went
        // through.
        if (n == 0 && ::write(readyFd, "!", 1) != 1)
            ::_exit(1);
    }
}

TEST_F(ReplaceBatchFiles, AWriterKilledMidBatchLeavesEachFileOldOrNew)
{
    std::vector<std::string> files;
    for (int i = 0; i < 24; ++i)
        files.push_back(tmp.Write("f" + std::to_string(i), std::string(100, '0')));
    // Each file is compared on its own: after a kill between two renames, f0 may hold 'b' while
    // f23 still holds 'a', and both count as whole.
    const std::string whole[] = {std::string(100, '0'), std::string(256 * 1024, 'a'),
                                 std::string(256 * 1024, 'b')};
    std::mt19937 random(44);
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ReplaceForever(files, ready[1]);
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end, so a child that exits early gives end of file
        // here instead of a read that blocks forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never committed a batch";
        ::close(ready[0]);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that failed leaves through _exit(1), which is not a signal, so a broken writer
        // cannot pass as a killed one.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        for (const std::string& file : files) {
            const std::string after = TempDir::Read(file);
            EXPECT_TRUE(after == whole[0] || after == whole[1] || after == whole[2])
                << "round " << round << ": " << file << " is a mix of " << after.size() << " bytes";
        }
    }
}

}  // namespace
