#include "PLATFORM/text/Numbers.h"

#include "PLATFORM/testing/GermanLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

void CheckIntegerPrefixes()
{
    struct Case {
        const char* text;
        int32_t asInt;
        uint32_t asUnsigned;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {" \t\n+42xyz", 42, 42},
        {"  -12,5", -12, 4294967284u},
        {"2147483647", 2147483647, 2147483647u},
        {"-2147483648", std::numeric_limits<int32_t>::min(), 2147483648u},
        {"2147483648", 2147483647, 2147483648u},
        {"99999999999999999999", 2147483647, 4294967295u},
        {"-99999999999999999999", std::numeric_limits<int32_t>::min(), 4294967295u},
        {"4294967295", 2147483647, 4294967295u},
        {"-1", -1, 4294967295u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::AtoI(c.text), c.asInt) << c.text;
        EXPECT_EQ(plat::AtoL(c.text), c.asInt) << c.text;
        EXPECT_EQ(plat::StrToUL(c.text), c.asUnsigned) << c.text;
    }
    EXPECT_EQ(plat::AtoI(nullptr), 0);
}

void CheckFloatingPrefixes()
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {"  -2.5e3xyz", -2500.0},
        {"1,5", 1.0},
        {".5", 0.5},
        {"abc", 0.0},
        {"", 0.0},
        {"-1.23456789012345e+020", -1.23456789012345e20},
        {"0.666666666666667", 0.666666666666667},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::AtoF(c.text), c.value) << c.text;
}

void CheckGcvtAndEcvt()
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case gcvt[] = {
        {50, 6, "50."},
        {0.5, 6, "0.5"},
        {0.05, 6, "5.e-002"},
        {1234567, 6, "1.23457e+006"},
        {123456, 6, "123456"},
        {0, 6, "0."},
        {-1.23456789012345e20, 15, "-1.23456789012345e+020"},
        {2.0 / 3.0, 15, "0.666666666666667"},
        {65535, 15, "65535."},
        {1e100, 6, "1.e+100"},
        // The form follows the exponent before rounding.
        {999999.5, 6, "1000000"},
    };
    for (const Case& c : gcvt)
        EXPECT_EQ(plat::Gcvt(c.value, c.digits), c.text) << c.text;

    struct EcvtCase {
        double value;
        const char* digits;
        int point;
        bool negative;
    };
    const EcvtCase ecvt[] = {
        {333333333333333777.0, "333333333333334", 18, false},
        {-0.05, "500000000000000", -1, true},
        {0.1 + 0.2, "300000000000000", 0, false},
        {9876.5, "987650000000000", 4, false},
    };
    for (const EcvtCase& c : ecvt) {
        const plat::EcvtDigits result = plat::Ecvt(c.value, 15);
        EXPECT_EQ(result.digits, c.digits);
        EXPECT_EQ(result.decimalPoint, c.point) << c.digits;
        EXPECT_EQ(result.negative, c.negative) << c.digits;
    }
}

TEST(NumbersTest, IntegerPrefixesSaturate)
{
    CheckIntegerPrefixes();
}

TEST(NumbersTest, FloatingPrefixes)
{
    CheckFloatingPrefixes();
}

TEST(NumbersTest, GcvtAndEcvtWriteAsTheOriginalRunTime)
{
    CheckGcvtAndEcvt();
}

TEST(NumbersTest, GermanNumericLocaleChangesNothing)
{
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    CheckIntegerPrefixes();
    CheckFloatingPrefixes();
    CheckGcvtAndEcvt();
}

}  // namespace
