#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/text/LocaleTimeSeparators.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocaleTimeSeparatorsTest, FirstCharacterOutsideAConversion)
{
    struct Case {
        std::string format;
        std::string literal;
    };
    const Case cases[] = {
        {"%d.%m.%Y", "."},   {"%m/%d/%y", "/"},    {"%H:%M:%S", ":"},  {"%Y-%m-%d", "-"},
        {"%-d.%-m.%Y", "."}, {"%Od\xE2\x80\xA4", "\xE2\x80\xA4"}, {"%Y\xE5\xB9\xB4", "\xE5\xB9\xB4"},
        {"%T", ""},          {"", ""},             {"%", ""},          {"%10H h", " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::FirstLiteralOfTimeFormat(c.format), c.literal) << c.format;
}

// The C locale's date format "%m/%d/%y" shows that the format is read; a
// locale whose separators are the fallbacks would not.
TEST(LocaleTimeSeparatorsTest, FromTheEnvironmentsTimeLocale)
{
    plat::testing::ScopedEnv all("LC_ALL", "C");
    const plat::TimeSeparators separators = plat::EnvironmentTimeSeparators();
    EXPECT_EQ(separators.date, "/");
    EXPECT_EQ(separators.time, ":");
}

}  // namespace
