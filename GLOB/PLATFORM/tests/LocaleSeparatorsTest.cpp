/*
 * Checks two steps that make a locale's number separators usable: turning one UTF-8 character into
 * its single Windows-1252 byte, and choosing a thousands separator that differs from the decimal
 * one.
 */
#include "PLATFORM/text/LocaleSeparators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The input must be exactly one whole character that Windows-1252 can hold; otherwise there is no
// result. The narrow no-break space has no byte there and becomes the ordinary no-break space, A0.
TEST(LocaleSeparatorsTest, OneCharacterFromUtf8ToWindows1252)
{
    struct Case {
        std::string utf8;
        std::optional<std::string> windows1252;
    };
    const Case cases[] = {
        {".", "."},
        {",", ","},
        {"\xC2\xA0", "\xA0"},          // no-break space
        {"\xE2\x80\xAF", "\xA0"},      // narrow no-break space
        {"\xE2\x80\x99", "\x92"},      // right single quotation mark
        {"\xC3\xA4", "\xE4"},
        {"", std::nullopt},
        {"..", std::nullopt},
        {"\xC2\x85", std::nullopt},    // a C1 control has no Windows-1252 character
        {"\xE2\x80\xA8", std::nullopt},
        {"\xE2\x80", std::nullopt},    // cut short
        {"\xA0", std::nullopt},        // not UTF-8
    };
    // The bytes are printed in escaped form, as some of the inputs are not valid text.
    for (const Case& c : cases)
        EXPECT_EQ(plat::SeparatorToWindows1252(c.utf8), c.windows1252) << ::testing::PrintToString(c.utf8);
}

TEST(LocaleSeparatorsTest, ThousandsSeparatorIsNeverEmptyNorTheDecimalOne)
{
    struct Case {
        plat::NumericSeparators given;
        std::string thousands;
    };
    // An empty or equal thousands separator gives way to the other of point and comma: with "," as
    // decimal it becomes ".". One that already differs is kept.
    const Case cases[] = {
        {{",", ""}, "."},
        {{",", ","}, "."},
        {{".", ""}, ","},
        {{".", "."}, ","},
        {{",", "\xA0"}, "\xA0"},
        {{".", "'"}, "'"},
    };
    for (const Case& c : cases) {
        const plat::NumericSeparators usable = plat::UsableSeparators(c.given);
        EXPECT_EQ(usable.decimal, c.given.decimal);
        EXPECT_EQ(usable.thousands, c.thousands) << c.given.decimal << " " << c.given.thousands;
    }
}

}  // namespace
