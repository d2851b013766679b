/*
 * Checks how a text, data block or image is found by its id across registered modules, and when a
 * translated text may replace a built-in one. A lookup starts at the module that asks and goes on
 * to the others; a language table set for a module comes before its built-in entries. A text from
 * a table is used as a format only when it takes the same arguments as the built-in one, since a
 * mismatch would make printf read wrong arguments. A refused text is reported by its id through
 * the callback given with the table.
 */
#include "PLATFORM/resources/LanguageResources.h"

#include <gtest/gtest.h>

namespace {

// Module names of their own: the registry is process-wide.
TEST(LanguageResourcesTest, AskingModuleFirstThenOthersInRegistrationOrder)
{
    // The three lists hold strings, data and images, each by id. Ids 1 and 2 are strings here, and
    // 7 is a data block.
    plat::RegisterResourceModule("ResTestLib", {{{1, "lib one"}, {2, "lib two"}}, {{7, {1, 2}}}, {}});
    plat::RegisterResourceModule("ResTestApp", {{{1, "app one"}, {3, "app three"}}, {}, {{9, {0x42}}}});
    // Replaces string 2 and data 7 only; string 1 is not in the table and stays built-in.
    plat::SetLanguageTable("ResTestLib", {{{2, "lib two translated"}}, {{7, {3}}}, {}});

    EXPECT_EQ(plat::FindResourceString("ResTestLib", 1), "lib one");
    EXPECT_EQ(plat::FindResourceString("ResTestApp", 1), "app one");
    EXPECT_EQ(plat::FindResourceString("ResTestLib", 2), "lib two translated");
    EXPECT_EQ(plat::FindResourceString("ResTestLib", 3), "app three");
    // The asking module has no string 2, so the search goes on to ResTestLib and takes that
    // module's translation, not its built-in text.
    EXPECT_EQ(plat::FindResourceString("ResTestApp", 2), "lib two translated");
    EXPECT_EQ(plat::FindResourceString("ResTestApp", 4), std::nullopt);
    EXPECT_EQ(plat::FindResourceData("ResTestApp", 7), plat::ResourceBytes({3}));
    EXPECT_EQ(plat::FindResourceImage("ResTestLib", 9), plat::ResourceBytes({0x42}));
    // Id 7 exists as data but not as an image: the kinds have separate ids.
    EXPECT_EQ(plat::FindResourceImage("ResTestLib", 7), std::nullopt);
}

}  // namespace

namespace {

struct TableTextCase {
    const char* builtIn;
    const char* tableText;
    bool used;  // else the built-in text is, and the id is reported
};

// A text of a language table stands in for a format only when printf reads
// the same arguments from it.
const TableTextCase kTableTexts[] = {
    {"Bereich %g bis %g %s", "Range %g to %g %s", true},
    {"Bereich %g bis %g %s", "Range %.2f to %-8e %10s", true},
    {"Baudrate\t:\t%d", "Baud rate: %5u (%x)", false},
    {"Baudrate\t:\t%d", "Baud rate: %5u", true},
    {"%d von %ld", "%i of %lu", true},
    {"%d von %ld", "%ld of %d", false},
    {"Bereich %g bis %g %s", "%s%s", false},
    {"Baudrate\t:\t%d", "%s%s%s%s", false},
    {"Baudrate\t:\t%d", "%d%n", false},
    {"Bereich %g bis %g %s", "%2$g %1$g %3$s", false},
    {"Baudrate\t:\t%d", "%*d", false},
    {"Baudrate %*d", "Baud rate %*d", true},
    {"Baudrate\t:\t%d", "%S", false},
    {"100 %% fertig", "100 % done", false},
    {"100 %% fertig", "100 %% done", true},
    {"Fertig", "Done", true},
    {"Fertig", "Done: %s", false},
    {"Datei %1 speichern?", "Save file %1?", true},
    {"Datei %1 speichern?", "Save %s", true},
    {"Bereich %6.3f bis %6.3f", "Range %6.3f to %.512e", true},
    {"Bereich %6.3f bis %6.3f", "Range %6.3f to %.1048576e", false},
};

// Width and signedness may differ, so "%5u" can stand for "%d". "%ld of %d" cannot stand for "%d
// von %ld", because the argument sizes are swapped. A star takes an extra int and fits only where
// the built-in text has one too. Precision has a bound of its own: 512 passes and 1048576 does
// not, though both read one double.
TEST(LanguageResourcesTest, TableTextReplacesAFormatOnlyWhenItReadsTheSameArguments)
{
    for (const TableTextCase& c : kTableTexts) {
        SCOPED_TRACE(std::string(c.builtIn) + " <- " + c.tableText);
        std::vector<uint32_t> reported;
        // Each round registers the same module name again, and the new built-in text takes the
        // place of the one before.
        plat::RegisterResourceModule("ResFormatLib", {{{5, c.builtIn}}, {}, {}});
        plat::SetLanguageTable("ResFormatLib", {{{5, c.tableText}}, {}, {}},
                               [&](uint32_t id) { reported.push_back(id); });
        EXPECT_EQ(plat::FindResourceString("ResFormatLib", 5), c.used ? c.tableText : c.builtIn);
        // Asked a second time because a refused text must not be reported again.
        EXPECT_EQ(plat::FindResourceString("ResFormatLib", 5), c.used ? c.tableText : c.builtIn);
        EXPECT_EQ(reported, c.used ? std::vector<uint32_t>{} : std::vector<uint32_t>{5})
            << "one report per refused text";
    }
}

// The program's table holds the texts of the libraries' built-in modules.
TEST(LanguageResourcesTest, TableTextIsCheckedAgainstTheModuleThatBuildsTheText)
{
    // The texts 11 and 12 are built into another module than the one that has the table. The check
    // has to look for the built-in text across modules: "%s values" is refused against "%d Werte",
    // while "%s missing" fits "%s fehlt".
    std::vector<uint32_t> reported;
    plat::RegisterResourceModule("ResFormatOwner", {{{11, "%d Werte"}, {12, "%s fehlt"}}, {}, {}});
    plat::SetLanguageTable("ResFormatProgram", {{{11, "%s values"}, {12, "%s missing"}, {13, "new %d"}}, {}, {}},
                           [&](uint32_t id) { reported.push_back(id); });
    EXPECT_EQ(plat::FindResourceString("ResFormatProgram", 11), "%d Werte");
    EXPECT_EQ(plat::FindResourceString("ResFormatProgram", 12), "%s missing");
    EXPECT_EQ(plat::FindResourceString("ResFormatProgram", 13), std::nullopt) << "no built-in text to fit";
    // Id 13 is reported although no format contradicts it: without a built-in text there is
    // nothing to show which arguments a caller passes.
    EXPECT_EQ(reported, (std::vector<uint32_t>{11, 13}));
}

}  // namespace
