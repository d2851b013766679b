#include "VASKO32/entry/Resources.h"
#include "VASKO32/entry/Vasko32Entry.h"

#include "PLATFORM/resources/LanguageResources.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

class LanguageTableTest : public plat::testing::TempDirTest {
protected:
    void TearDown() override { vasko32::detail::InitVasko32From(tmp.Path(), "none"); }
};

TEST_F(LanguageTableTest, OverridesSomeIdsAndFallsBackForTheRest)
{
    vasko32::detail::InitVasko32From(tmp.Path(), "UK");  // no file yet: built-in texts
    EXPECT_EQ(vasko32::LoadResString(3100), "Konfiguration \xE4ndern");

    tmp.Write("Vasko32UK.lng",
              "[Strings]\r\n"
              "3100=Change configuration\r\n"
              "20000=\"  Range for\\n%s in\\t%s \\\\ \"\r\n"
              "oops=not an id\r\n"
              "[Data]\r\n"
              "6210=56 6f 6c 74 00 56 00 31 00 30 00\r\n"
              "6212=zz\r\n");
    vasko32::detail::InitVasko32From(tmp.Path(), "UK");
    EXPECT_EQ(vasko32::LoadResString(3100), "Change configuration");
    EXPECT_EQ(vasko32::LoadResString(20000), "  Range for\n%s in\t%s \\ ");
    EXPECT_EQ(vasko32::LoadResString(20001), "Wollen Sie wirklich abbrechen ?");
    EXPECT_EQ(vasko32::FindResData(6210), plat::ResourceBytes({'V', 'o', 'l', 't', 0, 'V', 0, '1', 0, '0', 0}));
    // A record that does not parse keeps the built-in one.
    EXPECT_EQ(vasko32::FindResData(6212)->at(0), 'K');

    vasko32::detail::InitVasko32From(tmp.Path(), "GR");  // none for that suffix
    EXPECT_EQ(vasko32::LoadResString(3100), "Konfiguration \xE4ndern");
}

TEST_F(LanguageTableTest, FindsIdsOfOtherModules)
{
    plat::RegisterResourceModule("LanguageTableTestProgram", {{{57000, "Programmtext"}}, {}, {}});
    EXPECT_EQ(vasko32::LoadResString(57000), "Programmtext");
    EXPECT_EQ(vasko32::LoadResString(57001), "");
}

}  // namespace
