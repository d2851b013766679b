/*
 * Checks that profile calls made inside a scope, where they work on one document in memory, give
 * the same answers and the same file as calls that go straight to disk. Changes reach the file at
 * a flush or at the end of the outermost scope, and just when there are some. A save puts a new
 * file in place of the old one, so the tests compare inode numbers to tell whether one took place.
 * Further tests cover a save that fails, a path that cannot be read, and calls from other threads
 * or on other files, which the scope does not serve.
 */
#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/FileSizeLimit.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace plat;
using plat::testing::TempDir;
using plat::testing::TempDirTest;

namespace {

// Both kinds of line end are mixed on purpose: a test can then tell the untouched file from a
// saved one, and the two ways of editing must treat them alike.
const char* const kStart =
    "; kept comment\r\n"
    "[General]\r\n"
    "Name=old\r\n"
    "Gone=1\n"
    "\n"
    "[Drop]\r\n"
    "x=1\r\n";

// Edits and reads of every kind; returns what the reads saw.
std::vector<std::string> EditAndRead(const std::string& file)
{
    // Holds results of writes and deletes as well as texts read, in call order, so that a single
    // comparison of two runs covers them.
    std::vector<std::string> seen;
    const auto write = [&](const char* section, const char* key, const char* value) {
        seen.push_back(WritePrivateProfileString(section, key, value, file) ? "ok" : "failed");
    };
    write("general", "NAME", "new");
    write("General", "Added", "\"quoted\"");
    write("New", "k", "v");
    // The closing bracket would end a section header early. Whatever the call answers, it must be
    // the same with and without a scope.
    write("Bad]", "k", "v");
    seen.push_back(DeletePrivateProfileKey("General", "gone", file) ? "ok" : "failed");
    seen.push_back(DeletePrivateProfileSection("drop", file) ? "ok" : "failed");
    seen.push_back(GetPrivateProfileString("General", "Name", "-", file));
    seen.push_back(GetPrivateProfileString("General", "Added", "-", file));
    seen.push_back(GetPrivateProfileString("Drop", "x", "-", file));
    // The key is absent from a section that exists by now, so the default of 7 is what comes back.
    seen.push_back(std::to_string(GetPrivateProfileInt("New", "missing", 7, file)));
    for (const std::string& name : GetPrivateProfileSectionNames(file))
        seen.push_back("[" + name + "]");
    for (const std::string& name : GetPrivateProfileKeyNames("general", file))
        seen.push_back(name);
    return seen;
}

// Tells a replaced file from an untouched one even when the content is equal. It gives 0 when the
// file cannot be examined, so a comparison means something only while the file exists.
ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Finds the leftovers of a save, whose unfinished file has a name with a leading dot. The
// directory iterator skips "." and "..", so these two do not count.
bool HasHiddenFiles(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().front() == '.')
            return true;
    return false;
}

using IniDocumentScopeTest = TempDirTest;

// The same edits run on two equal files, first without a scope and then within one. The plain run
// supplies the expected answers, so this test holds whatever the single calls return.
TEST_F(IniDocumentScopeTest, GivesTheSameResultsAndFileAsCallsWithoutIt)
{
    const std::string plain = tmp.Write("plain.ini", kStart);
    const std::string scoped = tmp.Write("scoped.ini", kStart);

    const std::vector<std::string> expected = EditAndRead(plain);
    std::vector<std::string> seen;
    {
        IniDocumentScope scope(scoped);
        seen = EditAndRead(scoped);
        EXPECT_EQ(TempDir::Read(scoped), kStart) << "saved before the flush";
        EXPECT_TRUE(scope.Flush());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(TempDir::Read(scoped), TempDir::Read(plain));

    // A file that does not exist yet is created by the save.
    const std::string fresh = tmp.File("fresh.ini");
    {
        IniDocumentScope scope(fresh);
        EXPECT_EQ(GetPrivateProfileString("S", "k", "default", fresh), "default");
        EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", fresh));
        // The write succeeded in memory only. There is no flush in this block, so the end of the
        // scope has to create the file.
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
    EXPECT_EQ(TempDir::Read(fresh), "[S]\r\nk=v\r\n");
}

TEST_F(IniDocumentScopeTest, SavesOnceWhenSomethingChanged)
{
    const std::string file = tmp.Write("once.ini", kStart);
    const ino_t before = Inode(file);
    {
        IniDocumentScope scope(file);
        EXPECT_EQ(GetPrivateProfileString("General", "Name", "", file), "old");
        // Deleting a key that is not there succeeds but changes nothing, so the flush after it has
        // nothing to save.
        EXPECT_TRUE(DeletePrivateProfileKey("General", "absent", file));
        EXPECT_TRUE(scope.Flush());
    }
    EXPECT_EQ(Inode(file), before) << "nothing changed, yet the file was replaced";

    {
        IniDocumentScope scope(file);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(WritePrivateProfileString("Many", "K" + std::to_string(i), "v", file));
        // Fifty writes in memory have not touched the file yet; without a scope each of them would
        // be a save.
        EXPECT_EQ(Inode(file), before);
        EXPECT_TRUE(scope.Flush());
        const ino_t saved = Inode(file);
        EXPECT_NE(saved, before);
        EXPECT_TRUE(scope.Flush());
        EXPECT_EQ(Inode(file), saved) << "a second flush saved again";
        // This change comes after the last flush and is left for the end of the scope to save.
        EXPECT_TRUE(WritePrivateProfileString("Many", "last", "v", file));
    }
    EXPECT_EQ(GetPrivateProfileString("Many", "last", "", file), "v") << "the end of the scope lost a change";
    // K0 to K49 are fifty keys, and "last" is the fifty-first.
    EXPECT_EQ(GetPrivateProfileKeyNames("Many", file).size(), 51u);
    EXPECT_FALSE(HasHiddenFiles(tmp.Path()));
}

TEST_F(IniDocumentScopeTest, AnInnerScopeOnTheSameFileJoinsTheOuterOne)
{
    const std::string file = tmp.Write("nested.ini", kStart);
    const ino_t before = Inode(file);
    // The outer scope owns the save. It has to outlive the inner one, whose end must leave the
    // change pending in the shared document.
    IniDocumentScope outer(file);
    {
        IniDocumentScope inner(file);
        EXPECT_TRUE(WritePrivateProfileString("General", "Name", "inner", file));
    }
    EXPECT_EQ(Inode(file), before) << "the inner scope saved on its own";
    // The value is read from the document in memory, since the file still holds "old" at this
    // point.
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "", file), "inner");
    EXPECT_TRUE(outer.Flush());
    EXPECT_NE(TempDir::Read(file).find("Name=inner\r\n"), std::string::npos);
}

// The file size limit makes the save stop half-way, as a full disk would.
TEST_F(IniDocumentScopeTest, AFailedSaveLeavesTheOldFileWhole)
{
    const std::string file = tmp.Write("old.ini", kStart);
    IniDocumentScope scope(file);
    // An entry takes at least 47 bytes ("Key0=", 40 characters and the line end), so 200 of them
    // come to more than 9400 bytes, well above the limit of 4096 set below.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(WritePrivateProfileString("Big", "Key" + std::to_string(i), std::string(40, 'x'), file));

    {
        // The limit holds for this block only. The second flush runs without it and can save the
        // same changes, which the scope must have kept.
        const plat::testing::FileSizeLimit small(4096);
        ASSERT_TRUE(small.IsSet());
        EXPECT_FALSE(scope.Flush());
    }
    EXPECT_EQ(TempDir::Read(file), kStart);
    EXPECT_FALSE(HasHiddenFiles(tmp.Path())) << "the half-written file was left behind";
    EXPECT_TRUE(scope.Flush()) << "the changes were lost with the failed save";
    EXPECT_EQ(GetPrivateProfileKeyNames("Big", file).size(), 200u);
}

// A folder in the file's place makes reading fail. That differs from a file that does not exist,
// which counts as empty and is created by the save. Here writes and the flush fail, and reads give
// the default.
TEST_F(IniDocumentScopeTest, AFileThatCannotBeReadIsNeverWritten)
{
    const std::string path = tmp.File("folder.ini");
    std::filesystem::create_directory(path);
    IniDocumentScope scope(path);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", path));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "default", path), "default");
    EXPECT_FALSE(scope.Flush());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(IniDocumentScopeTest, OtherThreadsAndOtherFilesGoToDisk)
{
    const std::string file = tmp.Write("scoped.ini", kStart);
    const std::string other = tmp.File("other.ini");
    IniDocumentScope scope(file);
    ASSERT_TRUE(WritePrivateProfileString("General", "Name", "mine", file));
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", other));
    // The scope covers one file, so a write to another is on disk at once, with no flush.
    EXPECT_EQ(TempDir::Read(other), "[S]\r\nk=v\r\n");

    std::string seenByOtherThread;
    // The scope belongs to the thread that opened it. Another thread reads the file itself and
    // sees "old", while this one goes on seeing its unsaved "mine". The join comes before the
    // checks, so the captured string is complete when it is read.
    std::thread([&] {
        seenByOtherThread = GetPrivateProfileString("General", "Name", "", file);
        EXPECT_TRUE(WritePrivateProfileString("T", "k", "thread", other));
    }).join();
    EXPECT_EQ(seenByOtherThread, "old");
    EXPECT_EQ(GetPrivateProfileString("T", "k", "", other), "thread");
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "", file), "mine");
}

TEST_F(IniDocumentScopeTest, ABareNameMeansTheSameFileInTheProfileFolder)
{
    const plat::testing::ScopedEnv folder("ZEB_REGISTRY_DIR", tmp.File("profiles"));
    {
        IniDocumentScope scope("Bare.ini");
        // The scope was opened by the bare name and this call uses the full path. Both must lead
        // to one document, or the read by bare name below would miss the value.
        EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", tmp.File("profiles/Bare.ini")));
        EXPECT_EQ(GetPrivateProfileString("S", "k", "", "Bare.ini"), "v");
        EXPECT_TRUE(scope.Flush());
    }
    EXPECT_EQ(TempDir::Read(tmp.File("profiles/Bare.ini")), "[S]\r\nk=v\r\n");
}

}  // namespace
