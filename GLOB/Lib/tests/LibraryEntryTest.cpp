/*
 * Checks which texts and help file the library uses for a language, and what happens when the
 * language table is missing, partial or unfit. A test writes a table into its temporary folder,
 * calls InitKorQDevFrom with that folder and a language code, then reads the texts back through
 * LoadResString or RangeMessage. Code and table outlast the call and are shared by the whole
 * process, so the order of these calls matters, and the fixture ends each test by going back to
 * GR.
 */
#include "Lib/components/ComponentStrings.h"
#include "Lib/components/TypedNumber.h"
#include "Lib/device/DeviceStrings.h"
#include "Lib/entry/KorQDevEntry.h"
#include "Lib/entry/Resources.h"

#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/log/Log.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace korqdev;

class LibraryEntryTest : public plat::testing::TempDirTest {
protected:
    // Runs while the temporary folder still exists, since the base class is destroyed afterwards.
    ~LibraryEntryTest() override { detail::InitKorQDevFrom(tmp.Path(), "GR"); }
};

TEST_F(LibraryEntryTest, KeepsTheCodeAndReadsItsLanguageTableWhenThereIsOne)
{
    // The folder of the module that contains this function. Help files are looked for there, while
    // the language tables come from the folder passed to InitKorQDevFrom.
    const std::string folder = plat::ModuleDir(reinterpret_cast<const void*>(&InitKorQDevDLL));
    ASSERT_FALSE(folder.empty());

    detail::InitKorQDevFrom(tmp.Path(), "UK");  // no table: built-in texts, code kept
    EXPECT_EQ(LanguageCode(), "UK");
    EXPECT_EQ(HelpFilePath(), folder + "/KorQDevUK.hlp");
    EXPECT_EQ(LoadResString(kStrNetwork), "Netzparameter");

    tmp.Write("KorQDevUK.lng", "[Strings]\r\n18812=Network\r\n");
    // The same code as before, but the folder has a table by now, so a repeated call must read it
    // afresh.
    detail::InitKorQDevFrom(tmp.Path(), "UK");
    EXPECT_EQ(LoadResString(kStrNetwork), "Network");
    EXPECT_EQ(LoadResString(kStrImportDevice), "Ger\xE4t %s importieren.") << "an id the table lacks keeps its built-in text";

    // The UK table still lies in the folder, but FR has none of its own and must neither keep nor
    // borrow it.
    detail::InitKorQDevFrom(tmp.Path(), "FR");
    EXPECT_EQ(LoadResString(kStrNetwork), "Netzparameter") << "the former table stayed";
    EXPECT_EQ(HelpFilePath(), folder + "/KorQDevFR.hlp");
}

struct TableTextCase {
    uint32_t id;
    const char* tableText;
    bool used;
};

// Texts that printf would read wrongly (a string for a double, four values of
// one) or that write through "%n" keep the built-in format.
const TableTextCase kTableTexts[] = {
    {kStrRangeMessage, "%s%s", false},
    {kStrPrintBaudrate, "%s%s%s%s", false},
    {kStrPrintPassword, "Password%n\t:\t%s", false},
    {kStrPrintMaxBlockSize, "Telegram %2$d %1$s", false},
    {kStrPrintInterface, "Interface\t:\t%s", true},
};

TEST_F(LibraryEntryTest, TableTextThatDoesNotFitItsFormatGivesWayToTheBuiltInText)
{
    const std::string log = tmp.Path() + "/korqdev.log";
    vasko32::EnableLogOutput(log.c_str());
    std::string table = "[Strings]\r\n";
    for (const TableTextCase& c : kTableTexts)
        table += std::to_string(c.id) + "=" + c.tableText + "\r\n";
    tmp.Write("KorQDevUK.lng", table);

    // No GR table is written, so this pass collects the built-in texts that the refused entries
    // are compared with.
    detail::InitKorQDevFrom(tmp.Path(), "GR");
    std::map<uint32_t, std::string> builtIn;
    for (const TableTextCase& c : kTableTexts)
        builtIn[c.id] = LoadResString(c.id);
    const std::string germanRange = RangeMessage(1.5, 2.5, "V");

    detail::InitKorQDevFrom(tmp.Path(), "UK");
    // The table offers "%s%s" for a message made from two doubles, so an unchanged German message
    // shows that the entry was refused.
    EXPECT_EQ(RangeMessage(1.5, 2.5, "V"), germanRange);
    for (const TableTextCase& c : kTableTexts)
        EXPECT_EQ(LoadResString(c.id), c.used ? c.tableText : builtIn[c.id]) << c.tableText;
    // Output is switched off before the log is read back.
    vasko32::DisableLogOutput();

    std::ifstream in(log);
    std::stringstream lines;
    lines << in.rdbuf();
    for (const TableTextCase& c : kTableTexts) {
        const std::string named = "text " + std::to_string(c.id) + " does not fit";
        size_t count = 0;
        for (size_t at = lines.str().find(named); at != std::string::npos; at = lines.str().find(named, at + 1))
            ++count;
        // Exactly one line for each refused text, although a text may be fetched several times,
        // and none for the one that fits.
        EXPECT_EQ(count, c.used ? 0u : 1u) << named;
    }
}

}  // namespace
