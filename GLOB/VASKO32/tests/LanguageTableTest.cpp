/*
 * Checks how texts and data records from a language file are laid over the built-in German ones,
 * id by id. Each step calls InitVasko32From with the temporary folder and a suffix, then reads
 * back through LoadResString, FindResData or quantities built from the records. The loaded table
 * is process-wide state, so the fixture sets it back after each test.
 */
#include "VASKO32/entry/Resources.h"
#include "VASKO32/entry/Vasko32Entry.h"

#include "PLATFORM/resources/LanguageResources.h"
#include "VASKO32/quantity/RbQuantity.h"
#include "VASKO32/quantity/RbUnit.h"

#include "LogToTempFile.h"

#include <gtest/gtest.h>

namespace {

class LanguageTableTest : public LogToTempFileTest {
protected:
    void TearDown() override
    {
        // No file in the folder has this suffix, so the init drops the overrides; without it later
        // tests in the process would read the English texts.
        vasko32::detail::InitVasko32From(tmp.Path(), "none");
        LogToTempFileTest::TearDown();
    }
};

TEST_F(LanguageTableTest, OverridesSomeIdsAndFallsBackForTheRest)
{
    vasko32::detail::InitVasko32From(tmp.Path(), "UK");  // no file yet: built-in texts
    EXPECT_EQ(vasko32::LoadResString(3100), "Konfiguration \xE4ndern");

    // The doubled backslashes put a backslash and a letter into the file, which the loader has to
    // turn into a newline or a tab. The quotes keep the blanks at both ends of the text.
    tmp.Write("Vasko32UK.lng",
              "[Strings]\r\n"
              "3100=Change configuration\r\n"
              "20000=\"  Range for\\n%s in\\t%s is %s \\\\ \"\r\n"
              "oops=not an id\r\n"
              "[Data]\r\n"
              "6210=56 6f 6c 74 00 56 00 31 00 30 00\r\n"
              "6212=zz\r\n"
              // Valid hex, but a quantity without its unit count and a unit
              // without its offset.
              "6011=41 00 55 00\r\n"
              "6141=4b 00 4b 00 31 00\r\n");
    vasko32::detail::InitVasko32From(tmp.Path(), "UK");
    EXPECT_EQ(vasko32::LoadResString(3100), "Change configuration");
    EXPECT_EQ(vasko32::LoadResString(20000), "  Range for\n%s in\t%s is %s \\ ");
    EXPECT_EQ(vasko32::LoadResString(20001), "Wollen Sie wirklich abbrechen ?");
    EXPECT_EQ(vasko32::FindResData(6210), plat::ResourceBytes({'V', 'o', 'l', 't', 0, 'V', 0, '1', 0, '0', 0}));
    // A record that does not parse keeps the built-in one.
    EXPECT_EQ(vasko32::FindResData(6212)->at(0), 'K');
    // So does a record of the wrong layout, and the log says so.
    const RbQuantity voltage(6011);
    // The rejected record starts with the texts A and U, so a half-used record would show here as
    // the long name A.
    EXPECT_EQ(voltage.GetLongName(), "Spannung");
    ASSERT_NE(voltage.GetSiUnit(), nullptr);
    EXPECT_EQ(voltage.GetSiUnit()->GetLongName(), "Volt");
    // The units come as Celsius, kelvin, Fahrenheit, so the second step of the walk reaches
    // kelvin.
    RbQuantity temperature(6003);
    temperature.GetFirstUnit();
    const RbUnit* kelvin = temperature.GetNextUnit();
    ASSERT_NE(kelvin, nullptr);
    EXPECT_EQ(kelvin->GetOffset(), 273.15);
    EXPECT_NE(LogText().find("Vasko32UK.lng\": record 6011 ignored."), std::string::npos);
    EXPECT_NE(LogText().find("Vasko32UK.lng\": record 6141 ignored."), std::string::npos);

    vasko32::detail::InitVasko32From(tmp.Path(), "GR");  // none for that suffix
    EXPECT_EQ(vasko32::LoadResString(3100), "Konfiguration \xE4ndern");
}

TEST_F(LanguageTableTest, FindsIdsOfOtherModules)
{
    plat::RegisterResourceModule("LanguageTableTestProgram", {{{57000, "Programmtext"}}, {}, {}});
    // The id exists just in the module registered above; an id without a text gives an empty
    // string, not an error.
    EXPECT_EQ(vasko32::LoadResString(57000), "Programmtext");
    EXPECT_EQ(vasko32::LoadResString(57001), "");
}

}  // namespace
