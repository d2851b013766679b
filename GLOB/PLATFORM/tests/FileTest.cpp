/*
 * Tests CFile on real files in a temporary folder, along with the snapshot reader and the creation
 * of temporary files. Open reports a failure by returning false and filling the exception object
 * it is given, while the constructor and the other operations throw CFileException; the tests
 * check cause, system error and path on these routes. Several tests also look at the descriptor
 * itself: who closes it, where its position stands and whether any are left behind.
 */
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileSnapshot.h"
#include "PLATFORM/files/TempFile.h"

#include "PLATFORM/testing/OpenDescriptors.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

using plat::testing::TempDir;
using plat::testing::TempDirTest;

class FileTest : public TempDirTest {};

TEST_F(FileTest, OpenFlagsTable)
{
    struct Case {
        unsigned flags;
        bool exists;
        bool opens;
        // An empty string on a case that opens also means that a write must throw.
        std::string contentAfterWritingX;  // empty: not written
    };
    // Writing one X over "old" shows whether the file was cut: "Xld" keeps the old tail, "X" alone
    // means it was emptied or newly made.
    const Case cases[] = {
        {CFile::modeRead, true, true, ""},
        {CFile::modeRead | CFile::shareDenyWrite, true, true, ""},
        {CFile::modeRead, false, false, ""},
        {CFile::modeWrite, true, true, "Xld"},
        {CFile::modeReadWrite | CFile::modeCreate, true, true, "X"},
        {CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate, true, true, "Xld"},
        {CFile::modeWrite | CFile::modeCreate | CFile::shareExclusive, false, true, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // All cases share one name, so what the previous case left is removed before the file is
        // set up again.
        const std::string path = tmp.File("f.txt");
        ::unlink(path.c_str());
        if (c.exists)
            tmp.Write("f.txt", "old");
        CFile file;
        CFileException error;
        ASSERT_EQ(file.Open(path.c_str(), c.flags, &error), c.opens);
        if (!c.opens) {
            EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
            EXPECT_EQ(error.m_lOsError, ENOENT);
            EXPECT_EQ(error.m_strFileName, path);
            continue;
        }
        if (!c.contentAfterWritingX.empty()) {
            file.Write("X", 1);
            file.Close();
            EXPECT_EQ(TempDir::Read(path), c.contentAfterWritingX);
        } else {
            EXPECT_THROW(file.Write("X", 1), CFileException);
        }
    }
}

TEST_F(FileTest, ReadWriteSeekLength)
{
    const std::string path = tmp.File("data.bin");
    CFile file(path.c_str(), CFile::modeReadWrite | CFile::modeCreate);
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_EQ(file.GetFileName(), "data.bin");
    EXPECT_EQ(file.GetFileTitle(), "data");

    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_EQ(file.GetLength(), 10u);
    // Three before the end of 10 bytes is 7. The read then asks for 8 bytes, gets the 3 that
    // remain and moves to 10, from where five back is 5.
    EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
    // Zero-filled, so the 3 bytes read are followed by a terminator for the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 3u);
    EXPECT_STREQ(buffer, "789");
    EXPECT_EQ(file.Seek(-5, CFile::current), 5u);
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Flush();
    try {
        file.Seek(-1, CFile::begin);
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
        EXPECT_EQ(e.m_strFileName, path);
    }
    // Closing also clears the path, and a later call on the closed file throws.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFilePath(), "");
    EXPECT_THROW(file.GetLength(), CFileException);
}

TEST_F(FileTest, WrappedDescriptorStaysOpenAfterTheObject)
{
    // The test owns this descriptor and closes it itself; the inner scope ends the CFile before
    // that.
    const int fd = ::open(tmp.Write("w.txt", "abc").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        CFile file(fd);
        char c = 0;
        EXPECT_EQ(file.Read(&c, 1), 1u);
    }
    char c = 0;
    // Getting 'b' proves two things: the descriptor is still open, and the object took just the
    // one byte it was asked for.
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'b');
    ::close(fd);
}

// Only a seek that fails is a bad seek; EINVAL elsewhere is generic.
TEST_F(FileTest, FailureCauses)
{
    const std::string path = tmp.Write("ro.txt", "abc");
    CFile readOnly(path.c_str(), CFile::modeRead);
    const struct {
        const char* what;
        // Wrapped in a function so that the call throws inside the try block of the loop and not
        // while the table is built.
        std::function<void()> call;
        int cause;
        int osError;
    } cases[] = {
        {"length of a read-only file", [&] { readOnly.SetLength(0); }, CFileException::generic, EINVAL},
        {"seek before the start", [&] { readOnly.Seek(-1, CFile::begin); }, CFileException::badSeek, EINVAL},
        {"write to a read-only file", [&] { readOnly.Write("x", 1); }, CFileException::invalidFile, EBADF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_lOsError, c.osError);
            EXPECT_EQ(e.m_strFileName, path);
        }
    }
    CFile unnamed;
    CFileException error;
    // A null path is reported like other failures to open, through the return value and the error
    // object, without a throw.
    EXPECT_FALSE(unnamed.Open(nullptr, CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::generic);
    EXPECT_EQ(error.m_lOsError, EINVAL);
}

TEST_F(FileTest, ReopeningClosesTheOldDescriptor)
{
    const std::string path = tmp.Write("r.txt", "abc");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    // Counted with the file already open, so each reopening must close one descriptor for the one
    // it takes; a leak would raise the count by up to 100.
    const size_t open = plat::testing::OpenDescriptorCount();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(plat::testing::OpenDescriptorCount(), open);
    char c = 0;
    // Reading 'a' shows that the last reopening left a usable file positioned at its start.
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
}

TEST_F(FileTest, SnapshotReadsFromTheStartAndLeavesThePosition)
{
    CFile file(tmp.Write("s.txt", "0123456789").c_str(), CFile::modeRead);
    file.Seek(4, CFile::begin);
    // A limit equal to the file's 10 bytes is enough. With 9 the result is no value at all, not a
    // shortened text.
    EXPECT_EQ(plat::ReadFileSnapshot(file.m_hFile, 10), "0123456789");
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(plat::ReadFileSnapshot(file.m_hFile, 9), std::nullopt) << "longer than the limit";
    EXPECT_EQ(plat::ReadFileSnapshot(-1, 10), std::nullopt);
}

TEST_F(FileTest, ConstructorThrowsWithCauseAndName)
{
    // The folder is missing too, which gives the same cause as a missing file.
    const std::string path = tmp.File("missing/x.txt");
    try {
        CFile file(path.c_str(), CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, path);
    }
}

TEST_F(FileTest, TempFileInTmpdirWithPrefix)
{
    // TMPDIR points into the test's folder, so the new file is made there.
    plat::testing::ScopedEnv env("TMPDIR", tmp.Path());
    std::string path;
    const int fd = plat::CreateTempFile("PQ_", path);
    ASSERT_GE(fd, 0);
    // rfind with position 0 can match at the start alone, so this tests for the prefix and leaves
    // the rest of the name open.
    EXPECT_EQ(path.rfind(tmp.Path() + "/PQ_", 0), 0u) << path;
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    // Reading the byte back by name shows that the returned path and descriptor belong to the same
    // file.
    EXPECT_EQ(TempDir::Read(path), "x");
}

}  // namespace
