/*
 * Checks how CNumString writes numbers as text and reads typed text back into a float.
 * CheckFormatting and CheckReading hold the tables; they run once as they are and once under a
 * German numeric locale, which must give the same results. The system separators are state that
 * outlives a test, so each test that changes them ends with "." for decimals and "," for thousands
 * in force again.
 */
#include "VASKO32/num/CNumString.h"

#include "PLATFORM/testing/GermanLocale.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/entry/Vasko32Entry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A fixed number of decimals without grouping: 2.5 with 3 decimals becomes "2.500".
_CNumStringFlags Decimals(int d)
{
    return {d, false};
}

// With -1 the value itself decides how many decimals appear, so 9876.5 keeps just its one.
const _CNumStringFlags kGrouped{-1, true};

void CheckFormatting()
{
    struct Case {
        double value;
        _CNumStringFlags flags;
        const char* text;
    };
    // Without fixed decimals the text carries at most 14 significant digits: 333333333333333777
    // keeps fourteen threes and is filled up with zeros, and 0.1 + 0.2 loses its rounding error.
    // Zero fixed decimals still leave the separator, as in "7.".
    const Case cases[] = {
        {9876.5, {}, "9876.5"},
        {9876.5, kGrouped, "9,876.5"},
        {-9876.5, kGrouped, "-9,876.5"},
        {9876543, kGrouped, "9,876,543"},
        {123, kGrouped, "123"},
        {0, {}, "0"},
        {0.00123, {}, "0.00123"},
        {0.5, {}, "0.5"},
        {0.05, {}, "0.05"},
        {-0.25, {}, "-0.25"},
        {1e20, {}, "100000000000000000000"},
        {0.1 + 0.2, {}, "0.3"},
        {333333333333333777.0, {}, "333333333333330000"},
        {1.0 / 3.0, {}, "0.33333333333333"},
        {3.14159, Decimals(2), "3.14"},
        {2.5, Decimals(3), "2.500"},
        {7, Decimals(2), "7.00"},
        {7, Decimals(0), "7."},
        {0, Decimals(1), "0.0"},
        {0.001, Decimals(2), "0.00"},
    };
    for (const Case& c : cases) {
        _CNumStringFlags flags = c.flags;
        EXPECT_EQ(CNumString(c.value, false, &flags), c.text) << c.text;
    }
    EXPECT_EQ(CNumString(333333333333333777.0, false, nullptr), "333333333333330000");
    EXPECT_EQ(CNumString(0.1f, false, nullptr), "0.10000000149011");  // widened, not rounded
    EXPECT_EQ(CNumString(-42, true), "-42");
    // The smallest int32_t has no positive counterpart in its type, so code that negates before
    // writing digits would overflow here.
    EXPECT_EQ(CNumString(std::numeric_limits<int32_t>::min(), false), "-2147483648");
    EXPECT_EQ(static_cast<int32_t>(CNumString(std::string("  12abc"))), 12);

    // The decimal separator comes first, then the thousands separator. They apply to calls whose
    // second argument is true; the call with false below still gives "9,876.5".
    vasko32::SetSystemSeparators(",", ".");
    _CNumStringFlags grouped = kGrouped;
    EXPECT_EQ(CNumString(9876.5, true, &grouped), "9.876,5");
    _CNumStringFlags two = Decimals(2);
    EXPECT_EQ(CNumString(7.0, true, &two), "7,00");
    EXPECT_EQ(CNumString(9876.5, false, &grouped), "9,876.5");
    vasko32::SetSystemSeparators(".", ",");
    EXPECT_EQ(CNumString(9876.5, true, &grouped), "9,876.5");
}

void CheckReading()
{
    struct Case {
        const char* text;
        int result;
        float value;  // stored on success
    };
    // Point and comma both count as the decimal separator, which is why "1,234.5" is refused as
    // having two. Leading blanks are accepted, trailing ones are not.
    const Case cases[] = {
        {"  -12,5", 1, -12.5f},
        {"3.", 1, 3.0f},
        {",5", 1, 0.5f},
        {"+7", 1, 7.0f},
        {"1.2.3", 0, 0},
        {"1,234.5", 0, 0},
        {"1e5", 0, 0},
        {"12 ", 0, 0},
        {"", 0, 0},
        {"   ", 0, 0},
        // A lone sign or separator is no number.
        {"-", 0, 0},
        {"+", 0, 0},
        {".", 0, 0},
        {",", 0, 0},
        {" -.", 0, 0},
        // Beyond float's range: no value, rather than inf. 3.4028235e38 still
        // rounds to the largest float; 3.40282357e38 is past half a unit.
        {"340282350000000000000000000000000000000", 1, 3.4028235e38f},
        {"-340282350000000000000000000000000000000", 1, -3.4028235e38f},
        {"340282357000000000000000000000000000000", 0, 0},
        {"-1000000000000000000000000000000000000000", 0, 0},
    };
    for (const Case& c : cases) {
        // The 99 is a marker: after a refused text it must still be there, which shows that a
        // failure leaves the target untouched.
        float value = 99.0f;
        EXPECT_EQ(CNumString(std::string(c.text)).CvtToFloat(&value), c.result) << c.text;
        EXPECT_EQ(value, c.result ? c.value : 99.0f) << c.text;
    }
    // A null target is allowed and merely asks whether the text is a number.
    EXPECT_EQ(CNumString(std::string("1.5")).CvtToFloat(nullptr), 1);
}

TEST(CNumStringTest, FormatsNumbers)
{
    CheckFormatting();
}

TEST(CNumStringTest, ReadsTypedNumbers)
{
    CheckReading();
}

TEST(CNumStringTest, GermanNumericLocaleChangesNothing)
{
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    CheckFormatting();
    CheckReading();
}

// Locales such as pt_PT and bg_BG have the decimal separator "," and no
// thousands separator: grouping must not use a second ",".
TEST(CNumStringTest, SystemThousandsSeparatorNeverEqualsTheDecimalOne)
{
    struct Case {
        const char* decimal;
        const char* thousands;
        int decimals;
        const char* text;
    };
    // An empty or clashing thousands separator is replaced by the opposite of the decimal one,
    // while a distinct one such as \xA0 is kept. The literal is split after each \xA0 because a
    // hex escape would otherwise swallow the digits that follow.
    const Case cases[] = {
        {",", "", 2, "1.234.567,89"},
        {",", "", -1, "1.234.567,891"},
        {",", ",", 2, "1.234.567,89"},
        {".", "", 2, "1,234,567.89"},
        {".", ".", 2, "1,234,567.89"},
        {",", "\xA0", 2, "1\xA0" "234\xA0" "567,89"},
    };
    for (const Case& c : cases) {
        vasko32::SetSystemSeparators(c.decimal, c.thousands);
        _CNumStringFlags flags{c.decimals, true};
        EXPECT_EQ(CNumString(1234567.891, true, &flags), c.text) << c.text;
    }
    vasko32::SetSystemSeparators(".", ",");
}

TEST(CNumStringTest, SystemSeparatorsComeFromTheEnvironmentAtStartUp)
{
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    plat::testing::TempDir noTables;
    _CNumStringFlags grouped = kGrouped;

    // The variable has to be set before the initialisation, which takes the separators from it;
    // changing it later would need another initialisation, as done below for "C".
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    vasko32::detail::InitVasko32From(noTables.Path(), "GR");
    EXPECT_EQ(CNumString(9876.5, true, &grouped), "9.876,5");
    EXPECT_EQ(CNumString(9876.5, false, &grouped), "9,876.5");

    setenv("LC_ALL", "C", 1);  // the C locale has no thousands separator
    vasko32::detail::InitVasko32From(noTables.Path(), "GR");
    EXPECT_EQ(CNumString(9876.5, true, &grouped), "9,876.5");
    unsetenv("LC_ALL");
}

}  // namespace
