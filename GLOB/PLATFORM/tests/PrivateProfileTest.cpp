/*
 * Checks reading, writing and deleting keys in INI files, down to the bytes left on disk. The
 * reading tests share one fixture text full of odd lines, while the writing tests start from small
 * files of their own or from none. A write that changes something leaves CR LF at the line ends
 * whatever stood there before; a refused write, or a deletion that finds nothing, leaves the file
 * as it was.
 */
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace plat;
using plat::testing::TempDir;
using plat::testing::TempDirTest;

namespace {

// Mixed case, blanks, quotes, comments, duplicates, LF and CR LF line ends.
const char* const kFixture =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[General]\r\n"
    "Name=Plain\r\n"
    "  Spaced Key \t=   padded value \t \r\n"
    "Quoted=\"  inner blanks  \"\r\n"
    "Single='x'\n"
    "Unbalanced=\"abc'\n"
    "OneQuote=\"\n"
    "Twice=\"\"x\"\"\n"
    "Empty=\n"
    ";Hidden=comment\n"
    "NAME=second\n"
    "Gr\xC4\xDF" "e=Ger\xE4t\n"
    "Equals=a=b\n"
    "no equals sign here\n"
    "\n"
    "  [ Numbers ]  \r\n"
    "Plus=+17\n"
    "Neg=  -42xyz\n"
    "Letters=abc\n"
    "Blank=   \n"
    "Big=4294967295\n"
    "Quoted=\"12\"\n"
    "[general]\r\n"
    "Name=shadowed\r\n"
    "Late=only in duplicate\r\n";

// Each test gets a new object and so a freshly written file; tmp belongs to the base class and
// exists before this member is set.
class PrivateProfileRead : public TempDirTest {
protected:
    std::string file = tmp.Write("fixture.ini", kFixture);
};

using PrivateProfileWrite = TempDirTest;

// A lookup takes the first section that matches and the first matching key in it. The value is
// trimmed first and then loses one pair of equal quotes around it, so ""x"" keeps its inner pair
// and a lone quote stays. The default "<def>" occurs nowhere in the fixture, which tells a missing
// key from an empty value.
TEST_F(PrivateProfileRead, ReadsStringsWithTheOriginalsRules)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } const cases[] = {
        {"General", "Name", "Plain"},
        {"GENERAL", "name", "Plain"},                 // case-insensitive, first key wins
        {" general\t", " NAME ", "Plain"},            // names are trimmed
        {"General", "spaced key", "padded value"},
        {"General", "Quoted", "  inner blanks  "},    // quotes keep the blanks inside
        {"General", "Single", "x"},
        {"General", "Unbalanced", "\"abc'"},
        {"General", "OneQuote", "\""},
        {"General", "Twice", "\"x\""},                // one pair only
        {"General", "Empty", ""},
        {"General", ";Hidden", "<def>"},              // comments hold no keys
        {"General", "gr\xC4\xDF" "e", "Ger\xE4t"},    // bytes, not UTF-8; only ASCII folds
        {"General", "GR\xE4\xDF" "E", "<def>"},
        {"General", "Equals", "a=b"},
        {"General", "no equals sign here", "<def>"},
        {"General", "Late", "<def>"},                 // a duplicate section is not seen
        {"Numbers", "plus", "+17"},
        {"numbers", "Quoted", "12"},
        {"General", "orphan", "<def>"},
        {"Missing", "Name", "<def>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "<def>", file), c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "<def>", tmp.File("none.ini")), "<def>");
}

TEST_F(PrivateProfileRead, AValueEndsAtItsFirstZeroByte)
{
    // The length has to be given, as the text would otherwise end at the zero byte inside it. The
    // value is cut at that byte before it is trimmed, or the blank and tab after kV would remain.
    const std::string zeroed = tmp.Write("zero.ini", std::string("[S]\r\nUnit=kV \t\0\xFF\xFFtail\r\n", 23));
    EXPECT_EQ(GetPrivateProfileString("S", "Unit", "<def>", zeroed), "kV");
}

// The default 99 stands in for a missing key and for a blank value, but not for text without a
// number: "abc" gives 0.
TEST_F(PrivateProfileRead, ReadsIntegersLikeAtoi)
{
    struct Case {
        const char* key;
        int32_t expected;
    } const cases[] = {
        {"Plus", 17}, {"Neg", -42}, {"Letters", 0}, {"Blank", 99}, {"Missing", 99},
        {"Big", -1},  // an unsigned 32-bit value keeps its bits
        {"Quoted", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Numbers", c.key, 99, file), c.expected) << c.key;
}

TEST_F(PrivateProfileRead, BufferFormCutsAndTerminates)
{
    char buffer[6] = "#####";
    // The size counts the terminating zero and the result does not: 6 bytes hold the 5 characters
    // "padde" and the zero.
    EXPECT_EQ(GetPrivateProfileString("General", "Spaced Key", "", buffer, 6, file), 5u);
    EXPECT_STREQ(buffer, "padde");
    EXPECT_EQ(GetPrivateProfileString("General", "Missing", "dflt", buffer, 6, file), 4u);
    EXPECT_STREQ(buffer, "dflt");
    // With size 0 nothing is written, not even a terminator, so the text of the call before is
    // still there.
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "", buffer, 0, file), 0u);
    EXPECT_STREQ(buffer, "dflt");
}

// The lists show just what a lookup can reach: the second [general] with its key Late, the
// repeated NAME, the comment and the line without an equals sign are all left out.
TEST_F(PrivateProfileRead, ListsSectionsAndKeysOnceInFileOrder)
{
    EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"General", "Numbers"}));
    EXPECT_EQ(GetPrivateProfileKeyNames("numbers", file),
              (std::vector<std::string>{"Plus", "Neg", "Letters", "Blank", "Big", "Quoted"}));
    EXPECT_EQ(GetPrivateProfileKeyNames("General", file),
              (std::vector<std::string>{"Name", "Spaced Key", "Quoted", "Single", "Unbalanced",
                                        "OneQuote", "Twice", "Empty", "Gr\xC4\xDF" "e", "Equals"}));
    EXPECT_TRUE(GetPrivateProfileKeyNames("Missing", file).empty());
    EXPECT_TRUE(GetPrivateProfileSectionNames(tmp.File("none.ini")).empty());
}

// A recorder sends its texts back with CR alone at the line ends.
TEST_F(PrivateProfileWrite, ReadsLinesEndedByACrAloneAndWritesCrLf)
{
    // Two CRs in a row are a line end and an empty line, while CR LF is a single end. The last
    // line has no end at all and must get one before a key is added after it.
    const std::string file = tmp.Write("cr.ini", "[Settings]\rA=1\r\rB=2\r\nC=3");
    EXPECT_EQ(GetPrivateProfileString("Settings", "A", "", file), "1");
    EXPECT_EQ(GetPrivateProfileString("Settings", "B", "", file), "2");
    EXPECT_EQ(GetPrivateProfileString("Settings", "C", "", file), "3");
    ASSERT_TRUE(WritePrivateProfileString("Settings", "D", "4", file));
    EXPECT_EQ(TempDir::Read(file), "[Settings]\r\nA=1\r\n\r\nB=2\r\nC=3\r\nD=4\r\n");
}

// The first write creates the file and the second adds a section at its end. The third finds
// [Settings] despite the other case and puts its key at the end of that section, before [Window].
// The blanks around 20 are stored as given and skipped when the integer is read.
TEST_F(PrivateProfileWrite, WritesIntoAMissingSectionOfAMissingFile)
{
    const std::string file = tmp.File("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("Settings", "X", "10", file));
    ASSERT_TRUE(WritePrivateProfileString("Window", "Width", "640", file));
    ASSERT_TRUE(WritePrivateProfileString("settings", "y", " 20 ", file));
    EXPECT_EQ(TempDir::Read(file), "[Settings]\r\nX=10\r\ny= 20 \r\n[Window]\r\nWidth=640\r\n");
    EXPECT_EQ(GetPrivateProfileInt("SETTINGS", "Y", 0, file), 20);
}

TEST_F(PrivateProfileWrite, WriteKeepsOtherLinesAndAppendsAtTheSectionsEnd)
{
    const std::string file = tmp.Write("edit.ini",
                                       "; keep me\n"
                                       "[A]\n"
                                       "  Key = old\n"
                                       "other=1\n"
                                       "\n"
                                       "[B]\n"
                                       "b=2\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "KEY", "new", file));  // keeps the spelling "Key"
    // A new key goes after the last line with text in its section, so the empty line before [B]
    // still parts the two sections.
    ASSERT_TRUE(WritePrivateProfileString("A", "added", "3", file));
    ASSERT_TRUE(WritePrivateProfileString("C", "c", "4", file));
    EXPECT_EQ(TempDir::Read(file),
              "; keep me\r\n[A]\r\nKey=new\r\nother=1\r\nadded=3\r\n\r\n[B]\r\nb=2\r\n[C]\r\nc=4\r\n");
    EXPECT_EQ(GetPrivateProfileString("A", "key", "", file), "new");
}

TEST_F(PrivateProfileWrite, DeletesKeysAndSections)
{
    const std::string text = "[A]\nk=1\nK=dup\nj=2\n[B]\nk=3\n[a]\nk=4\n";
    const std::string file = tmp.Write("del.ini", text);

    // Removing what is not there counts as success.
    EXPECT_TRUE(DeletePrivateProfileKey("A", "missing", file));
    EXPECT_TRUE(DeletePrivateProfileSection("Missing", file));
    EXPECT_EQ(TempDir::Read(file), text);  // nothing to remove: the file is left alone

    ASSERT_TRUE(DeletePrivateProfileKey("a", "k", file));
    EXPECT_EQ(GetPrivateProfileString("A", "k", "gone", file), "gone");  // no duplicate shows up
    EXPECT_EQ(GetPrivateProfileString("B", "k", "", file), "3");

    // Both [A] and the later [a] go; otherwise the second would come to light once the first was
    // gone.
    ASSERT_TRUE(DeletePrivateProfileSection("A", file));
    EXPECT_EQ(TempDir::Read(file), "[B]\r\nk=3\r\n");
    // A missing file is a success as well, and the call must not create it.
    EXPECT_TRUE(DeletePrivateProfileKey("X", "k", tmp.File("none.ini")));
    EXPECT_FALSE(std::filesystem::exists(tmp.File("none.ini")));
}

// Each of these would read back as something else: a line break starts a new line, a ] ends the
// section name early, an equals sign splits the key too soon, and a key starting with [ or ; would
// look like a section or a comment. Empty and blank names are refused too.
TEST_F(PrivateProfileWrite, RefusesWhatCannotStandInALine)
{
    const std::string file = tmp.Write("r.ini", "[S]\r\nk=v\r\n");
    struct Case {
        std::string section, key, value;
    } const cases[] = {
        {"S", "k", "two\r\nlines"}, {"S", "k", "lf\n"},  {"S\n", "k", "v"},  {"S]", "k", "v"},
        {"", "k", "v"},             {"S", " ", "v"},     {"S", "a=b", "v"},  {"S", "[k", "v"},
        {"S", ";k", "v"},           {"S", "k\r", "v"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file))
            << c.section << "/" << c.key << "/" << c.value;
    EXPECT_EQ(TempDir::Read(file), "[S]\r\nk=v\r\n");
}

TEST_F(PrivateProfileWrite, NeverReplacesAFileItCannotRead)
{
    const std::string path = tmp.File("folder.ini");
    std::filesystem::create_directory(path);  // opens, but reading fails
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", path));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Missing parent folders are not created for a path given in full.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", tmp.File("no/such/folder.ini")));
}

TEST_F(PrivateProfileWrite, KeepsPermissionsAndSymbolicLinks)
{
    const std::string target = tmp.Write("real.ini", "[S]\r\nk=1\r\n");
    ::chmod(target.c_str(), 0640);
    const std::string link = tmp.File("link.ini");
    std::filesystem::create_symlink(target, link);

    // The write must change the file behind the link; replacing the path itself would leave a
    // plain file there and the old text in the target.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::Read(target), "[S]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // A file newly made to replace the old one would not have mode 0640 by itself, so the mode has
    // to be carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Looks for leftovers in the folder by their leading dot, which neither real.ini nor link.ini
    // has.
    for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "temporary file left behind";
}

TEST_F(PrivateProfileWrite, ANameWithoutAPathLiesInTheProfileFolder)
{
    // Nothing here makes the profiles folder first, so the write below also has to create it.
    const plat::testing::ScopedEnv folder("ZEB_REGISTRY_DIR", tmp.File("profiles"));

    EXPECT_TRUE(WritePrivateProfileString("TAPI", "Device0", "Modem", "Redirector.ini"));
    EXPECT_EQ(TempDir::Read(tmp.File("profiles/Redirector.ini")), "[TAPI]\r\nDevice0=Modem\r\n");
    EXPECT_EQ(GetPrivateProfileString("tapi", "device0", "", "Redirector.ini"), "Modem");
}

// All threads write to one file, each into a section of its own. A write that read the file, added
// its key and wrote it back without keeping the others out would drop keys added in between, and a
// section would then hold fewer than 25.
TEST_F(PrivateProfileWrite, WritersOfOneProcessDoNotLoseEachOthersKeys)
{
    const std::string file = tmp.File("threads.ini");
    constexpr int kThreads = 4, kKeys = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k)
                EXPECT_TRUE(WritePrivateProfileString("T" + std::to_string(t), "K" + std::to_string(k),
                                                      std::to_string(k), file));
        });
    // The threads use locals of this test by reference, so they must end before the keys are
    // counted and before the test returns.
    for (std::thread& writer : writers)
        writer.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(GetPrivateProfileKeyNames("T" + std::to_string(t), file).size(), size_t{kKeys});
}

}  // namespace
