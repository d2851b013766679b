/*
 * Tests how a version record becomes text: the version number, the footer of a print-out and the
 * texts of the about box. Most tests use records built by hand, so missing blocks and languages
 * can be tried; others check the record built into the program. The about texts come from the
 * block that a translation names, while the version comes from the record's numeric fields.
 */
#include "KORPROJECT/app/core/version/AboutTexts.h"
#include "KORPROJECT/app/core/version/PrintFooter.h"
#include "KORPROJECT/app/core/version/VersionRecord.h"

#include <gtest/gtest.h>

namespace korproject {
namespace {

TEST(VersionTest, TextOfTheProductVersionFields)
{
    VersionRecord record;
    // Each field packs two numbers, the first in the high 16 bits: 3 and 10, then 7 and 0. The
    // third is shown with two digits as "07" and the fourth is left out.
    record.productVersionMS = 3u << 16 | 10;
    record.productVersionLS = 7u << 16 | 0;
    EXPECT_EQ(VersionText(&record), "V 3.10.07");
    EXPECT_EQ(VersionText(nullptr), "");
}

// The build's version is 1.0.0.
TEST(VersionTest, ProgramVersionFootsThePrintOut)
{
    EXPECT_EQ(GetVersionStrings(), "V 1.00.00");
    EXPECT_EQ(GetFileVersionWord(), 0x01000000u);
    EXPECT_EQ(PrintFooterText(), "Version V 1.00.00 \tSeite &P");
}

VersionRecord TwoLanguages()
{
    VersionRecord record;
    record.translations = {{0x0407, 1252}, {0x0809, 1252}};
    record.blocks["040704e4"] = {{"CompanyName", "Firma"}, {"ProductName", "Produkt"}};
    record.blocks["080904e4"] = {{"CompanyName", "Company"}, {"ProductName", "Product"},
                                 {"LegalCopyright", "(c)"}, {"FileDescription", "Manager"}};
    return record;
}

TEST(VersionTest, AboutBoxTakesTheBlockOfTheLanguage)
{
    const VersionRecord record = TwoLanguages();
    struct Case {
        const char* language;
        const char* company;
    };
    // "IT" and the empty language have no block here, so the first translation, German, is used.
    for (const Case& c : {Case{"UK", "Company"}, Case{"GR", "Firma"}, Case{"IT", "Firma"}, Case{"", "Firma"}}) {
        EXPECT_EQ(ReadAboutTexts(&record, c.language).company, c.company) << c.language;
    }
    const AboutTexts german = ReadAboutTexts(&record, "GR");
    EXPECT_EQ(german.productName, "Produkt");
    EXPECT_EQ(german.copyright, "") << "a value the block lacks stays empty";
}

TEST(VersionTest, WantedLanguageMissingGivesTheFirstBlock)
{
    VersionRecord record = TwoLanguages();
    // With English listed first the fallback changes to "Company", so it follows the order of the
    // translations, not that of the block names. "GR" still finds its own block in second place.
    record.translations = {{0x0809, 1252}, {0x0407, 1252}};
    EXPECT_EQ(ReadAboutTexts(&record, "FR").company, "Company");
    EXPECT_EQ(ReadAboutTexts(&record, "GR").company, "Firma");
}

TEST(VersionTest, NoRecordOrNoTranslationsLeaveTextsEmpty)
{
    const AboutTexts none = ReadAboutTexts(nullptr, "GR");
    EXPECT_EQ(none.version + none.company + none.copyright + none.fileDescription + none.productName, "");
    VersionRecord record = TwoLanguages();
    // The blocks are still there, but without a translation none is chosen. The version stays
    // readable, and its unset fields give "V 0.00.00".
    record.translations.clear();
    const AboutTexts versionOnly = ReadAboutTexts(&record, "GR");
    EXPECT_EQ(versionOnly.version, "V 0.00.00");
    EXPECT_EQ(versionOnly.company, "");
}

TEST(VersionTest, ProgramRecordOffersGermanAndEnglishInWindows1252)
{
    const VersionRecord& record = ProgramVersionRecord();
    // Stops the test on another count, as both elements are read by index next.
    ASSERT_EQ(record.translations.size(), 2u);
    EXPECT_EQ(BlockName(record.translations[0]), "040704e4");
    EXPECT_EQ(BlockName(record.translations[1]), "080904e4");
    EXPECT_EQ(ReadAboutTexts(&record, "UK").productName, "TALMIR Q Manager");
    // The descriptions must differ, which shows that the two languages do not share one text.
    EXPECT_NE(ReadAboutTexts(&record, "UK").fileDescription, ReadAboutTexts(&record, "GR").fileDescription);
}

}  // namespace
}  // namespace korproject
