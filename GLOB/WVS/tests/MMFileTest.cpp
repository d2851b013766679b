/*
 * Tests a file class that works either on a disk file or on a block of memory handed to it.
 * Several tables run the same steps through both kinds and expect equal results, except that only
 * a disk file can be positioned past its end. The mapping tests follow a view from MapIt to the
 * last UnMapIt and check what happens when the file is reopened, grows or shrinks meanwhile.
 * Copying and INI lookups are also checked for the log line they leave when they fail.
 */
#include "WVS/mmfile/MMFile.h"

#include "PLATFORM/testing/OpenDescriptors.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/tests/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using plat::testing::TempDir;
using plat::testing::TempDirTest;

// Each entry serves a rule in the table below: blanks around key and value, paired and single
// quotes, keys with pattern characters, a section name in mixed case and a section that occurs
// twice.
const char kIni[] =
    "[17]\r\n"
    "  gr  =  'Hallo Welt' \r\n"
    "UK=\"a=b\"\r\n"
    "Q='\r\n"
    "G.R=dot\r\n"
    "A*=star\r\n"
    "F(x)=paren\r\n"
    "a<b=lt\r\n"
    "\r\n"
    "[18]\r\n"
    "FR=z\r\n"
    "[MiXed]\r\n"
    "Key = m\r\n"
    "[17]\r\n"
    "DUP=second\r\n";

class MMFileTest : public TempDirTest {};

TEST_F(MMFileTest, GetProfileStringTable)
{
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        uint32_t size;
        std::string result;
    };
    // A default is trimmed and unquoted like a value, so " 'd' " comes back as d, while the lone
    // quote of Q has no partner and stays. The size includes the terminating zero: "Hallo Welt"
    // with size 4 gives "Hal" and returns 3, and size 1 leaves room for the zero alone and returns
    // 0.
    const Case cases[] = {
        {"17", "gr", "", 64, "Hallo Welt"},
        {"17", " GR\t", "", 64, "Hallo Welt"},
        {"17", "UK", "", 64, "a=b"},
        {"17", "Q", "", 64, "'"},
        {"17", "FR", " 'd' ", 64, "d"},  // stands only in the next section
        {"18", "GR", "x", 64, "x"},
        {"mixed", "KEY", "", 64, "m"},
        {"17", "DUP", "none", 64, "none"},  // only the first [17] is searched
        {"19", "gr", "none", 64, "none"},
        // keys match literally
        {"17", "G.", "none", 64, "none"},
        {"17", "G.R", "", 64, "dot"},
        {"17", "A*", "", 64, "star"},
        {"17", "F(x)", "", 64, "paren"},
        {"17", "a<b", "", 64, "lt"},
        {"17", "", "none", 64, "none"},
        {"", "gr", "none", 64, "none"},
        {nullptr, "gr", "none", 64, "none"},
        {"17", nullptr, "none", 64, "none"},
        // buffer sizes
        {"17", "gr", "", 4, "Hal"},
        {"17", "gr", "", 1, ""},
    };
    CMMFile file(tmp.Write("p.ini", kIni).c_str(), CFile::modeRead);
    // A second, writable copy is needed because the memory constructor takes a pointer to
    // non-const data. The size passed on leaves out the terminating zero.
    std::string text = kIni;
    CMMFile inBuffer(static_cast<void*>(text.data()), uint32_t(text.size()));
    for (const Case& c : cases) {
        for (CMMFile* f : {&file, &inBuffer}) {
            SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)") +
                         (f == &file ? " (file)" : " (buffer)"));
            char buffer[64];
            // With the buffer full of marks, a result that lacks its terminating zero shows up as
            // extra characters in the comparison.
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(f->GetProfileString(c.section, c.key, c.def, buffer, c.size), c.result.size());
            EXPECT_EQ(std::string(buffer), c.result);
        }
    }

    char untouched = '#';
    // Size 0 leaves no room even for a terminating zero, so nothing may be written. A null buffer
    // also returns 0, whatever size is given.
    EXPECT_EQ(file.GetProfileString("17", "gr", "", &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(file.GetProfileString("17", "gr", "", nullptr, 10), 0u);
}

TEST_F(MMFileTest, EmptyFileGivesTheDefaultTrimmedAndUnquoted)
{
    CMMFile file(tmp.Write("e.ini", "").c_str(), CFile::modeRead);
    char buffer[16];
    EXPECT_EQ(file.GetProfileString("a", "b", "  \"dflt\" ", buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "dflt");
}

class MMFileLog : public zebtest::LogTest {};

// A lookup reads the file into memory, so a file far beyond any INI text is
// refused with a log line.
TEST_F(MMFileLog, LookupInAnOversizedFileGivesTheDefault)
{
    const std::string log = tmp.File("big.log");
    zebutil::EnableLogOutput(log.c_str());
    const std::string path = tmp.Write("big.ini", "[17]\ngr=x\n");
    // One byte more than 64 MiB. The key itself still stands at the start of the file, so getting
    // the default proves that the lookup was refused. The temporary object closes the file at the
    // end of this statement, before it is opened again below.
    CFile(path.c_str(), CFile::modeReadWrite).SetLength((64u << 20) + 1);
    CMMFile file(path.c_str(), CFile::modeRead);
    char buffer[16];
    EXPECT_EQ(file.GetProfileString("17", "gr", "dflt", buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_NE(TempDir::Read(log).find("CMMFile::GetProfileString - ReadFile failed"), std::string::npos);
}

TEST_F(MMFileTest, MapItCountsAndUnMapItReleasesOnTheLast)
{
    const std::string path = tmp.Write("m.bin", "abc");
    CMMFile file(path.c_str(), CFile::modeRead);
    void* first = nullptr;
    void* second = nullptr;
    unsigned length = 0;
    file.MapIt(FILE_MAP_READ, first, &length);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(length, 3u);
    // A second MapIt hands out the view that already exists and adds one to its count, so each
    // call needs its own UnMapIt.
    file.MapIt(FILE_MAP_READ, second, &length);
    EXPECT_EQ(second, first);

    tmp.Write("m.bin", "abcdef");  // the file grows behind the mapping
    // The count goes from 2 to 1 here, and the next MapIt brings it back to 2 with the old length
    // of 3. Two more UnMapIt calls reach 0, so the MapIt after them maps the file afresh and sees
    // 6 bytes.
    file.UnMapIt();
    void* view = nullptr;
    file.MapIt(FILE_MAP_READ, view, &length);
    EXPECT_EQ(length, 3u) << "one UnMapIt of two keeps the view";
    EXPECT_EQ(std::string(static_cast<char*>(view), length), "abc");
    file.UnMapIt();
    file.UnMapIt();
    file.MapIt(FILE_MAP_READ, view, &length);
    EXPECT_EQ(length, 6u) << "the last UnMapIt released the view";
    file.UnMapIt();
}

TEST_F(MMFileTest, EmptyOrUnsuitableFilesAreNotMapped)
{
    CMMFile empty(tmp.Write("e.bin", "").c_str(), CFile::modeRead);
    // Both outputs start with values that are neither null nor 0, so the checks show that a
    // refused mapping resets them.
    void* view = &empty;
    unsigned length = 7;
    empty.MapIt(FILE_MAP_READ, view, &length);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(length, 0u);
    empty.UnMapIt();

    CMMFile readOnly(tmp.Write("r.bin", "abc").c_str(), CFile::modeRead);
    // The file was opened for reading only, so either kind of access that includes writing is
    // refused.
    for (uint32_t access : {uint32_t(FILE_MAP_WRITE), uint32_t(FILE_MAP_ALL_ACCESS)}) {
        readOnly.MapIt(access, view, &length);
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(length, 0u);
    }

    // Lengths are 32-bit: a (sparse) file of 4 GiB is not mapped.
    const std::string huge = tmp.Write("huge.bin", "");
    // 1 << 32 is one more than the largest 32-bit number, and cut to 32 bits it would look like an
    // empty file.
    std::filesystem::resize_file(huge, uint64_t(1) << 32);
    CMMFile hugeFile(huge.c_str(), CFile::modeRead);
    hugeFile.MapIt(FILE_MAP_READ, view, &length);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(MMFileTest, CopyViewWritesStayPrivateWriteViewWritesReachTheFile)
{
    const std::string path = tmp.Write("c.bin", "abc");
    {
        CMMFile file(path.c_str(), CFile::modeRead);
        void* view = nullptr;
        // A copy view can be written to although the file is open for reading only. The caller may
        // pass null when it does not want the length.
        file.MapIt(FILE_MAP_COPY, view, nullptr);
        ASSERT_NE(view, nullptr);
        static_cast<char*>(view)[0] = 'X';
        file.UnMapIt();
    }
    EXPECT_EQ(TempDir::Read(path), "abc");
    {
        CMMFile file(path.c_str(), CFile::modeReadWrite);
        void* view = nullptr;
        file.MapIt(FILE_MAP_WRITE, view, nullptr);
        ASSERT_NE(view, nullptr);
        // No UnMapIt follows; the change has to be in the file once the object has gone out of
        // scope.
        static_cast<char*>(view)[0] = 'X';
    }
    EXPECT_EQ(TempDir::Read(path), "Xbc");
}

// Counts the calls that arrive through the virtual Read, which lets the test see how the copy
// divides up its reading.
class CountingFile : public CFile {
public:
    using CFile::CFile;
    unsigned Read(void* buffer, unsigned count) override
    {
        ++reads;
        return CFile::Read(buffer, count);
    }
    int reads = 0;
};

TEST_F(MMFileTest, CopyFromFileCopiesInBlocksIntoATemporaryFile)
{
    // Sends the temporary file into the test's folder, where the path check below expects it.
    plat::testing::ScopedEnv env("TMPDIR", tmp.Path());
    std::string bytes(65536, '\0');
    // 7 and 256 have no common factor, so the pattern repeats only after 256 bytes, and a block
    // that is lost or shifted by less shows in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    CountingFile source(tmp.Write("src.bin", bytes).c_str(), CFile::modeRead);
    // The copy must hold the whole file although the source does not stand at its start, and
    // afterwards the source must be back at 100.
    source.Seek(100, CFile::begin);

    CMMFile copy;
    ASSERT_EQ(copy.CopyFromFile(source), 1);
    // This number depends on the block size of the copy loop, so a change of that size changes it
    // too.
    EXPECT_EQ(source.reads, 3);
    EXPECT_EQ(source.GetPosition(), 100u);
    const std::string path = copy.GetFilePath();
    EXPECT_EQ(path.rfind(tmp.Path() + "/PQ_", 0), 0u) << path;
    copy.Close();
    EXPECT_EQ(TempDir::Read(path), bytes) << "kept after closing";

    // A source that was never opened makes the copy return 0.
    CFile closed;
    EXPECT_EQ(copy.CopyFromFile(closed), 0);
}

// A read-only target cannot be written: the copy fails with a log line
// instead of an exception.
TEST_F(MMFileLog, CopyIntoAReadOnlyFileFailsAndLogs)
{
    const std::string log = tmp.File("copy.log");
    zebutil::EnableLogOutput(log.c_str());
    CFile source(tmp.Write("src.bin", "abc").c_str(), CFile::modeRead);
    const std::string path = tmp.Write("ro.bin", "old");
    CMMFile target(path.c_str(), CFile::modeRead);

    // Starts at a value the call is not expected to return, so the 0 below must come from
    // CopyFromFile.
    int result = -1;
    EXPECT_NO_THROW(result = target.CopyFromFile(source));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TempDir::Read(path), "old");
    EXPECT_NE(TempDir::Read(log).find("CMMFile::CopyFromFile - copy failed (cause 1, OS error 22, " + path + ")"),
              std::string::npos)
        << TempDir::Read(log);
}

TEST_F(MMFileTest, ReopeningReleasesTheViewAndTheDescriptor)
{
    CMMFile file(tmp.Write("first.bin", "abc").c_str(), CFile::modeRead);
    void* view = nullptr;
    unsigned length = 0;
    file.MapIt(FILE_MAP_READ, view, &length);
    ASSERT_NE(view, nullptr);
    const std::string second = tmp.Write("second.bin", "defgh");
    // Counted while the first file is open and mapped. Each of the 100 calls to Open must give
    // back the descriptor before it, or the count would rise.
    const size_t open = plat::testing::OpenDescriptorCount();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(file.Open(second.c_str(), CFile::modeRead));
    EXPECT_EQ(plat::testing::OpenDescriptorCount(), open);

    // The first view was never unmapped by the caller. If Open had kept it, this call would hand
    // out "abc" again.
    file.MapIt(FILE_MAP_READ, view, &length);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(view), length), "defgh");
    file.UnMapIt();
}

// What one ReadLn call must deliver: the text, the number of bytes it used up and whether the end
// was reached.
struct LineStep {
    std::string line;
    unsigned consumed;
    bool atEnd;
};

// The same text read from a file and from a memory buffer.
TEST_F(MMFileTest, ReadLnTable)
{
    struct Case {
        std::string text;
        std::vector<LineStep> steps;
    };
    // Line ends are skipped and counted by the call that follows them. In the first text that
    // makes 4 + 3 = 7 bytes for "abc", then 2 + 3 = 5 for "def". A zero byte ends the text: it
    // counts as 1 and "cd" is not delivered. A line is cut at 1024 characters, so 1500 come as
    // 1024 and 476, and the line feed with "y" makes 2.
    const Case cases[] = {
        {"\r\n\r\nabc\r\ndef", {{"abc", 7, false}, {"def", 5, true}}},
        // the trailing line ends are counted as read, not one byte more
        {"abc\r\n", {{"abc", 3, false}, {"", 2, true}}},
        {"", {{"", 0, true}}},
        {std::string("ab\0cd", 5), {{"ab", 2, false}, {"", 1, true}}},
        {std::string(1500, 'x') + "\ny",
         {{std::string(1024, 'x'), 1024, false}, {std::string(476, 'x'), 476, false}, {"y", 2, true}}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        CMMFile fromFile(tmp.Write("l.txt", text).c_str(), CFile::modeRead);
        CMMFile fromBuffer(static_cast<void*>(text.data()), uint32_t(text.size()));
        for (CMMFile* file : {&fromFile, &fromBuffer}) {
            SCOPED_TRACE(text.substr(0, 12) + (file == &fromFile ? " (file)" : " (buffer)"));
            for (const LineStep& step : c.steps) {
                // Both outputs start out wrong, so ReadLn has to set them on every call, also when
                // it returns an empty line.
                std::string line = "old";
                bool atEnd = !step.atEnd;
                EXPECT_EQ(file->ReadLn(line, atEnd), step.consumed);
                EXPECT_EQ(line, step.line);
                EXPECT_EQ(atEnd, step.atEnd);
            }
        }
    }
}

TEST(MMFileBuffer, RefusesWhatWouldChangeAFile)
{
    std::vector<char> data(100, 'a');
    CMMFile file(static_cast<void*>(data.data()), uint32_t(data.size()));
    // Write and SetLength report the refusal by an exception, while the calls further down that
    // would open, create or fill a file report it by their return value.
    EXPECT_THROW(file.Write("x", 1), CNotSupportedException);
    EXPECT_THROW(file.SetLength(1), CNotSupportedException);
    // Filled with other values beforehand, to show that a refused Open overwrites the cause, the
    // system error and the file name.
    CFileException error(CFileException::badPath, 5, "old");
    EXPECT_FALSE(file.Open("/tmp/x", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::generic);
    EXPECT_EQ(error.m_lOsError, 0);
    EXPECT_EQ(error.m_strFileName, "");
    EXPECT_EQ(file.GetFilePath(), "");
    EXPECT_FALSE(file.CreateTempFile("PQ_"));
    EXPECT_EQ(file.AddBlock("x", 1), 0);
    CFile source;
    EXPECT_EQ(file.CopyFromFile(source), 0);

    char target[10];
    // Position 96 of 100 leaves 4 bytes, so a request for 10 is cut short without an error and
    // ends at 100.
    file.Seek(-4, CFile::end);
    EXPECT_EQ(file.Read(target, 10), 4u);
    EXPECT_EQ(file.GetPosition(), 100u);

    try {
        CMMFile null(static_cast<void*>(nullptr), 4);
        ADD_FAILURE() << "a null buffer must throw";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::generic);
        EXPECT_EQ(e.m_lOsError, -1);
    }
}

// Seeks start at position 50 of 100 bytes; -1: badSeek.
TEST_F(MMFileTest, SeekTableInBothModes)
{
    struct Case {
        int32_t offset;
        unsigned from;
        int64_t inFile;
        int64_t inBuffer;
    };
    // A file may be placed past its end, as in 50 + 51 = 101, but a buffer may not. A target
    // before the start fails in both, and so does 7, which is no valid origin. The end itself,
    // 100, is allowed in both.
    const Case cases[] = {
        {10, CFile::begin, 10, 10},        {-1, CFile::begin, -1, -1},   {101, CFile::begin, 101, -1},
        {-50, CFile::current, 0, 0},       {-51, CFile::current, -1, -1}, {50, CFile::current, 100, 100},
        {51, CFile::current, 101, -1},     {0, CFile::end, 100, 100},     {-4, CFile::end, 96, 96},
        {-100, CFile::end, 0, 0},          {-101, CFile::end, -1, -1},    {4, CFile::end, 104, -1},
        {0, 7, -1, -1},
    };
    std::string bytes(100, 'b');
    CMMFile inFile(tmp.Write("s.bin", bytes).c_str(), CFile::modeRead);
    CMMFile inBuffer(static_cast<void*>(bytes.data()), uint32_t(bytes.size()));
    for (const Case& c : cases) {
        for (CMMFile* file : {&inFile, &inBuffer}) {
            SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.from) +
                         (file == &inFile ? " (file)" : " (buffer)"));
            const int64_t expected = file == &inFile ? c.inFile : c.inBuffer;
            // Brings every row back to 50, so the relative seeks do not depend on the row before.
            file->Seek(50, CFile::begin);
            if (expected >= 0) {
                EXPECT_EQ(file->Seek(c.offset, c.from), uint32_t(expected));
                continue;
            }
            try {
                file->Seek(c.offset, c.from);
                ADD_FAILURE() << "no exception";
            } catch (const CFileException& e) {
                EXPECT_EQ(e.m_cause, CFileException::badSeek);
            }
        }
    }
}

// The measurement data file's way: opened, mapped and read from the view.
class MappedDataFile : public CMMFile {
public:
    // Makes the protected constructor reachable. The view is passed by reference because the base
    // constructor fills in the caller's pointer.
    MappedDataFile(const char* path, void*& view, bool defer)
        : CMMFile(path, CFile::modeRead, FILE_MAP_READ, view, defer)
    {
    }
};

TEST_F(MMFileTest, ProtectedConstructorServesReadsFromTheView)
{
    const std::string path = tmp.Write("d.bin", "0123456789");
    void* view = nullptr;
    MappedDataFile file(path.c_str(), view, false);
    ASSERT_NE(view, nullptr);
    char four[4];
    file.Seek(2, CFile::begin);
    EXPECT_EQ(file.Read(four, 4), 4u);
    EXPECT_EQ(std::string(four, 4), "2345");
    // While reads are served from the view, the object gives an empty path, like one made from a
    // memory buffer.
    EXPECT_EQ(file.GetFilePath(), "");

    file.Close();  // leaves memory-buffer mode; the file stays open
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(std::string(static_cast<char*>(view), 10), "0123456789");

    // Starts as a non-null pointer, so the null seen afterwards was set by the constructor. With
    // the mapping deferred, the object still acts as a plain file and knows its path.
    void* deferred = &file;
    MappedDataFile later(path.c_str(), deferred, true);
    EXPECT_EQ(deferred, nullptr);
    EXPECT_EQ(later.GetFilePath(), path);
}

// Another program shrinks the file under a view: a lookup reads what the
// file holds now and never touches the view's pages behind the new end.
TEST_F(MMFileTest, LookupAfterTheFileShrankUnderTheView)
{
    for (const bool fromConstructor : {false, true}) {
        SCOPED_TRACE(fromConstructor ? "mapped by the constructor" : "mapped by the caller");
        // Written again in each pass, because the pass before replaced the contents.
        const std::string path = tmp.Write("shrink.ini", kIni);
        void* view = nullptr;
        std::unique_ptr<CMMFile> file;
        if (fromConstructor) {
            file = std::make_unique<MappedDataFile>(path.c_str(), view, false);
        } else {
            file = std::make_unique<CMMFile>(path.c_str(), CFile::modeRead);
            file->MapIt(FILE_MAP_READ, view, nullptr);
        }
        ASSERT_NE(view, nullptr);

        CFile other(path.c_str(), CFile::modeReadWrite);
        // The view now covers pages with no file behind them, and on Linux touching one raises
        // SIGBUS, which would end the whole test program.
        other.SetLength(0);
        char buffer[16];
        EXPECT_EQ(file->GetProfileString("17", "gr", "dflt", buffer, sizeof buffer), 4u);
        EXPECT_STREQ(buffer, "dflt");

        // The new text is 5 + 7 = 12 bytes long and is written from the start of the emptied file.
        other.Write("[17]\ngr=new\n", 12);
        EXPECT_EQ(file->GetProfileString("17", "gr", "dflt", buffer, sizeof buffer), 3u);
        EXPECT_STREQ(buffer, "new");
    }
}

}  // namespace
