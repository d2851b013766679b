// The lookups after edits inside one scope (one document, edited in memory)
// answer as a fresh read of the saved file does.

#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace plat;
using plat::testing::TempDir;

namespace {

// An empty optional means that the lookup must find no such key, which is not the same as a key
// with an empty value.
struct Probe {
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

// One run of edits. The edit gets the path of a file holding the text in before, and after is the
// exact content once saved, so the order of lines, the kept spelling and the line ends count too:
// a line that ended in \n comes back with \r\n.
struct Case {
    const char* name;
    const char* before;
    std::function<void(const std::string& file)> edit;
    const char* after;
    std::vector<Probe> probes;
};

using IniDocumentIndexTest = plat::testing::TempDirTest;

// Each probe is asked twice, once of the edited document in memory and once of the saved file,
// against one expected value. An edit that left the positions of later lines stale would show in
// the first round or in the saved text.
TEST_F(IniDocumentIndexTest, LookupsAfterEditsMatchAFreshRead)
{
    const Case cases[] = {
        {"insert before a blank line shifts the keys after it",
         "[A]\nx=1\n\n;c\ny=2\n\n[B]\nb=1\n",
         [](const std::string& f) {
             // The new key goes below the last entry of its section and above the blank line that
             // parts it from [B], so what follows moves down by one line.
             WritePrivateProfileString("A", "new", "n", f);
             // This lookup ignores case and comes after the insert; the line keeps its own
             // spelling and becomes y=3, not Y=3.
             WritePrivateProfileString("a", "Y", "3", f);
         },
         "[A]\r\nx=1\r\n\r\n;c\r\ny=3\r\nnew=n\r\n\r\n[B]\r\nb=1\r\n",
         {{"A", "x", "1"}, {"A", "y", "3"}, {"A", "NEW", "n"}, {"B", "b", "1"}}},
        {"a new section, then a key into it",
         "orphan=1\n",
         [](const std::string& f) {
             WritePrivateProfileString("S", "k", "1", f);
             // Blanks around the name and its case do not count, so j joins [S] and no second
             // section appears.
             WritePrivateProfileString(" s ", "j", "2", f);
         },
         "orphan=1\r\n[S]\r\nk=1\r\nj=2\r\n",
         {{"S", "k", "1"}, {"s", "J", "2"}, {"", "orphan", std::nullopt}}},
        {"a deleted key uncovers no duplicate and keeps the keys after it",
         "[A]\nk=1\nj=2\nK=dup\nl=3\n",
         [](const std::string& f) { DeletePrivateProfileKey("a", "k", f); },
         "[A]\r\nj=2\r\nl=3\r\n",
         {{"A", "k", std::nullopt}, {"A", "j", "2"}, {"A", "l", "3"}}},
        {"a deleted section takes its duplicates; the sections after it stay",
         "[A]\nk=1\n[B]\nk=2\n[a]\nk=3\nm=4\n[C]\nk=5\n",
         [](const std::string& f) {
             DeletePrivateProfileSection("A", f);
             // With both [A] and [a] gone, [C] stands five lines higher than before. The new key
             // must still land right after k=5.
             WritePrivateProfileString("C", "n", "6", f);
         },
         "[B]\r\nk=2\r\n[C]\r\nk=5\r\nn=6\r\n",
         {{"A", "k", std::nullopt}, {"A", "m", std::nullopt}, {"B", "k", "2"}, {"c", "K", "5"}, {"C", "n", "6"}}},
        {"a section written again after its delete comes to the end",
         "[A]\nk=1\n[B]\nk=2\n",
         [](const std::string& f) {
             DeletePrivateProfileSection("a", f);
             WritePrivateProfileString("A", "k", "9", f);
         },
         "[B]\r\nk=2\r\n[A]\r\nk=9\r\n",
         {{"A", "k", "9"}, {"B", "k", "2"}}},
        {"the first of duplicate sections and keys is the one edited",
         "[A]\nk=1\nk=2\n[a]\nk=3\nz=4\n",
         [](const std::string& f) { WritePrivateProfileString("A", "K", "x", f); },
         "[A]\r\nk=x\r\nk=2\r\n[a]\r\nk=3\r\nz=4\r\n",
         {{"A", "k", "x"}, {"A", "z", std::nullopt}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives each case a file of its own, so no case reads what another
        // left.
        const std::string file = tmp.Write("case" + std::to_string(n++) + ".ini", c.before);
        {
            // The block ends the scope before the second round of probes, which must not be
            // answered from the document in memory.
            IniDocumentScope scope(file);
            c.edit(file);
            for (const Probe& p : c.probes)
                EXPECT_EQ(FindPrivateProfileString(p.section, p.key, file), p.value)
                    << c.name << ": " << p.section << "/" << p.key << " in the scope";
            ASSERT_TRUE(scope.Flush()) << c.name;
        }
        EXPECT_EQ(TempDir::Read(file), c.after) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(FindPrivateProfileString(p.section, p.key, file), p.value)
                << c.name << ": " << p.section << "/" << p.key << " read again";
    }
}

}  // namespace
