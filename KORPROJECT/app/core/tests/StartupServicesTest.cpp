/*
 * Tests two services that work on the profile at start: reading the print font and offering the
 * installed languages. Both fill in missing profile values, so the tests look at the stored keys
 * as well as at the results. The fixtures keep the profile and the language tables in a temporary
 * folder.
 */
#include "KORPROJECT/app/core/print/PrintFont.h"
#include "KORPROJECT/app/core/startup/InstalledLanguages.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korproject {
namespace {

// Sends the profile to the temporary folder, so each test starts with an empty one. The language
// tests derive from this class for the same reason.
class PrintFontTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override { plat::SetProfileKey("VELTRAX", "TALMIR Q Manager"); }
    plat::testing::ScopedEnv m_registry{"ZEB_REGISTRY_DIR", tmp.Path()};
};

TEST_F(PrintFontTest, EmptyProfileGivesCourierNew50AndWritesBothKeys)
{
    const LOGFONT font = ReadPrintFont();
    EXPECT_STREQ(font.lfFaceName, "Courier New");
    EXPECT_EQ(font.lfHeight, 50);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfItalic + font.lfWidth + font.lfEscapement, 0);
    // Reading has a side effect: the defaults it fell back on now stand in the profile.
    EXPECT_EQ(plat::GetProfileString("ParPrintFont", "Name", ""), "Courier New");
    EXPECT_EQ(plat::GetProfileInt("ParPrintFont", "Height", 0), 50);
    const std::unique_ptr<CFont> made = CreatePrintFont(font);
    // Stops the test on failure, as the pointer is followed next.
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetLogFont().lfFaceName, "Courier New");
}

TEST_F(PrintFontTest, ProfileValuesAndALongNameCutTo31Characters)
{
    const std::string name(40, 'N');
    plat::WriteProfileString("ParPrintFont", "Name", name);
    plat::WriteProfileInt("ParPrintFont", "Height", 35);
    const LOGFONT font = ReadPrintFont();
    // lfFaceName has room for 32 characters with its closing zero, so 31 of the 40 remain.
    EXPECT_EQ(std::string(font.lfFaceName), name.substr(0, 31));
    EXPECT_EQ(font.lfHeight, 35);
    // Only the LOGFONT gets the cut name; the profile keeps all 40 characters.
    EXPECT_EQ(plat::GetProfileString("ParPrintFont", "Name", ""), name);
}

// A program in the temporary folder with a table beside it for each code.
class InstalledLanguagesTest : public PrintFontTest {
protected:
    // Creates only the tables, as empty files, and returns a program path at which no file is
    // made: a language counts as installed when its table opens, whatever it holds.
    std::string Program(std::initializer_list<const char*> tables) const
    {
        const std::string program = tmp.Path() + "/KorQProject";
        for (const char* code : tables) {
            std::FILE* file = std::fopen((program + code + ".lng").c_str(), "wb");
            EXPECT_NE(file, nullptr);
            if (file) std::fclose(file);
        }
        return program;
    }
    static std::string Entry(int number)
    {
        return plat::GetProfileString("Settings", "Language" + std::to_string(number), "");
    }
};

TEST_F(InstalledLanguagesTest, GermanAndEachTableBesideTheProgramAreOffered)
{
    // German needs no table, so two tables give three entries. Their order follows the list of
    // known languages.
    OfferInstalledLanguages(Program({"UK", "FR"}));
    EXPECT_EQ(plat::GetProfileInt("Settings", "LanguageCount", 0), 3);
    EXPECT_EQ(Entry(1), "GR,Deutsch");
    EXPECT_EQ(Entry(2), "UK,English");
    EXPECT_EQ(Entry(3), "FR,Fran\xE7" "ais");
}

TEST_F(InstalledLanguagesTest, ACountInTheProfileStays)
{
    plat::WriteProfileInt("Settings", "LanguageCount", 1);
    plat::WriteProfileString("Settings", "Language1", "UK,English");
    // The stored count ends the call at once, so not even the built-in German is added.
    OfferInstalledLanguages(Program({}));
    EXPECT_EQ(plat::GetProfileInt("Settings", "LanguageCount", 0), 1);
    EXPECT_EQ(Entry(1), "UK,English");
    // Without a program path only the built-in language is known.
    plat::WriteProfileString("Settings", "LanguageCount", "");
    // The count was just set to an empty text, which is treated like a missing one. The list is
    // therefore written anew and Language1 changes from English to German.
    OfferInstalledLanguages("");
    EXPECT_EQ(plat::GetProfileInt("Settings", "LanguageCount", 0), 1);
    EXPECT_EQ(Entry(1), "GR,Deutsch");
}

}  // namespace
}  // namespace korproject
