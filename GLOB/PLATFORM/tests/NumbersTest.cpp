/*
 * Checks the conversions between numbers and text: integers and doubles read from the start of a
 * text, and doubles written with a chosen count of digits or decimals. The Check functions hold
 * the tables, so that they can run once in the usual locale and once more under a German one. A
 * separate pass compares the 17 digits of nearly 22000 doubles with digits worked out from their
 * exact binary values.
 */
#include "PLATFORM/text/Numbers.h"

#include "PLATFORM/testing/GermanLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reading skips leading blanks, takes a sign and stops at the first character that is no digit.
// Beyond 32 bits the results part: 99999999999999999999 saturates to 2147483647, wraps to its low
// 32 bits, 1661992959, and gives 4294967295 as unsigned. A negative text read as unsigned counts
// back from 2^32, so -12 gives 4294967284, but one too large in size gives 4294967295 whatever its
// sign.
void CheckIntegerPrefixes()
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* text;
        int32_t asInt;
        int32_t wrapped;
        uint32_t asUnsigned;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"-", 0, 0, 0},
        {" \t\n+42xyz", 42, 42, 42},
        {"  -12,5", -12, -12, 4294967284u},
        {"2147483647", 2147483647, 2147483647, 2147483647u},
        {"-2147483648", kMin, kMin, 2147483648u},
        {"2147483648", 2147483647, kMin, 2147483648u},
        {"99999999999999999999", 2147483647, 1661992959, 4294967295u},
        {"-99999999999999999999", kMin, -1661992959, 4294967295u},
        {"4294967295", 2147483647, -1, 4294967295u},
        {"-1", -1, -1, 4294967295u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::AtoI(c.text), c.asInt) << c.text;
        EXPECT_EQ(plat::AtoL(c.text), c.asInt) << c.text;
        EXPECT_EQ(plat::ParseInt(c.text, plat::IntOverflow::Wrap), c.wrapped) << c.text;
        EXPECT_EQ(plat::StrToUL(c.text), c.asUnsigned) << c.text;
    }
    // A view is read to its end, not to a terminating zero.
    EXPECT_EQ(plat::ParseInt(std::string_view("123456", 3), plat::IntOverflow::Saturate), 123);
    EXPECT_EQ(plat::AtoI(nullptr), 0);
}

// A comma ends the number, so "1,5" reads as 1, and a text without a number reads as 0. The values
// are compared exactly, so a result one step beside the nearest double fails.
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
    // The decimal point stays even with no digit after it, and the exponent has at least three
    // digits. With 6 digits 123456 is written plainly, while 1234567 needs a seventh place and
    // takes the exponent form.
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
    // The digits come without a point; decimalPoint says how many of them stand before it. 9876.5
    // gives 4, and -0.05 gives -1 because one zero follows the point before the first digit.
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

// Steps to the neighbouring double on the side of zero, which puts an exact tie just under the
// half.
double Below(double value)
{
    return std::nextafter(value, 0.0);
}

// The step is taken in float and then widened unchanged, so it is far larger than the step of
// Below.
double FloatBelow(float value)
{
    return std::nextafter(value, 0.0f);
}

// Exact decimal ties round away from zero, as the original run-time did: it
// rounds the exact value half up to 17 digits, then that string by its next
// digit. The values just beside a tie round to the nearer side.
void CheckRunTimeRounding()
{
    struct GcvtCase {
        double value;
        int digits;
        const char* text;
    };
    // 1234.125f is exact in binary, so at 6 digits it is a true tie and goes up to 1234.13, while
    // the float below it gives 1234.12.
    const GcvtCase gcvt[] = {
        {2.5, 1, "3"},
        {Below(2.5), 1, "2"},
        {-2.5, 1, "-3"},
        {0.125, 2, "0.13"},
        {Below(0.125), 2, "0.12"},
        {1234.125f, 6, "1234.13"},
        {FloatBelow(1234.125f), 6, "1234.12"},
        {1234.125f, 7, "1234.125"},
        {1234565.0f, 6, "1.23457e+006"},
        {FloatBelow(1234565.0f), 6, "1.23456e+006"},
        {100000000000000.5, 15, "100000000000001"},
        {Below(100000000000000.5), 15, "100000000000000"},
    };
    for (const GcvtCase& c : gcvt)
        EXPECT_EQ(plat::Gcvt(c.value, c.digits), c.text) << c.text;

    struct EcvtCase {
        double value;
        int count;
        const char* digits;
        int point;
    };
    // A carry out of the first digit moves the point: 9.5 at one digit becomes 10, written as "1"
    // with the point at 2 instead of 1.
    const EcvtCase ecvt[] = {
        {0.5, 1, "5", 0},
        {2.5, 1, "3", 1},
        {9.5, 1, "1", 2},
        {0.125, 2, "13", 0},
        {1234565.0f, 6, "123457", 7},
        {100000000000000.5, 15, "100000000000001", 15},
        // 0.1 is 0.1000000000000000055511...: 17 digits, then "0"s.
        {0.1, 20, "10000000000000001000", 0},
    };
    for (const EcvtCase& c : ecvt) {
        const plat::EcvtDigits result = plat::Ecvt(c.value, c.count);
        EXPECT_EQ(result.digits, c.digits);
        EXPECT_EQ(result.decimalPoint, c.point) << c.digits;
    }

    struct FixedCase {
        double value;
        int decimals;
        const char* text;
    };
    // The sign outlives the rounding: -0.001 with two decimals gives "-0.00", while 0.0 gives
    // "0.00".
    const FixedCase fixed[] = {
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {Below(2.5), 0, "2"},
        {0.125, 2, "0.13"},
        {Below(0.125), 2, "0.12"},
        {-0.125, 2, "-0.13"},
        {1234.125f, 2, "1234.13"},
        {0.005, 2, "0.01"},
        {0.0049, 2, "0.00"},
        {-0.001, 2, "-0.00"},
        {0.0, 2, "0.00"},
        {9.995, 2, "9.99"},    // 9.99499999999999921...
        {999.995, 2, "1000.00"},  // 999.99500000000000454...
        {7.0, 3, "7.000"},
        // 2^70 = 1180591620717411303424: 17 digits, then "0"s.
        {1180591620717411303424.0, 0, "1180591620717411300000"},
    };
    for (const FixedCase& c : fixed)
        EXPECT_EQ(plat::FixedText(c.value, c.decimals), c.text) << c.text;
}

TEST(NumbersTest, IntegerPrefixesSaturateOrWrap)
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

// The run-time's 17 digits taken the long way: every digit of the exact
// binary value, then rounded half up by the 18th.
plat::EcvtDigits SeventeenDigitsOfExactValue(double value)
{
    // Room for a sign, 768 digits, the point and an exponent such as e-324. No double has more
    // significant digits than that, so the text is exact and not rounded.
    char buffer[800];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 767).ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    plat::EcvtDigits result;
    result.negative = text.front() == '-';
    std::string digits;
    // Stopping at the 'e' keeps the exponent's digits out; skipping the sign and the point leaves
    // the first significant digit at index 0.
    for (char c : text.substr(0, text.find('e')))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    // from_chars refuses a leading plus, so it is stepped over; a minus has to stay.
    std::from_chars(text.data() + text.find('e') + 1 + (text[text.find('e') + 1] == '+'), end, exponent);
    // The 18th digit must be read before the resize cuts it off.
    const bool up = digits[17] >= '5';
    digits.resize(17);
    size_t i = 17;
    // Carries through trailing nines: an ending of 1299 that rounds up becomes 1200 here, and the
    // step below makes it 1300.
    while (up && i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (up && i > 0)
        ++digits[i - 1];
    else if (up) {
        // All 17 digits were nines and are zeros now, so the value is the next power of ten.
        digits = "1" + digits.substr(1);
        ++exponent;
    }
    result.digits = digits;
    // Scientific form has one digit before the point, so 9.8765e+03 has its point after 4 digits.
    result.decimalPoint = exponent + 1;
    return result;
}

TEST(NumbersTest, DigitsMatchTheExactValueAcrossTheDoubleRange)
{
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(44);
    std::vector<double> values = {0.1, 1.0 / 3, 230.0, 49.95, 1e-310, 5e-324, 0x1.fffffffffffffp1023, 9.5e-5};
    while (values.size() < 20000) {
        // Random bits taken as a double spread over all exponents and both signs, which random
        // numbers from a range would not. Infinities, NaNs and zeros are left out, having no
        // digits to compare.
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value) && value != 0)
            values.push_back(value);
    }
    for (int i = 1; i < 2000; ++i)
        values.push_back(i / 1000.0 + i);  // short fractions as parameter files hold
    for (double value : values) {
        const plat::EcvtDigits expected = SeventeenDigitsOfExactValue(value);
        const plat::EcvtDigits digits = plat::Ecvt(value, 17);
        ASSERT_EQ(digits.digits, expected.digits) << value;
        ASSERT_EQ(digits.decimalPoint, expected.decimalPoint) << value;
        ASSERT_EQ(digits.negative, expected.negative) << value;
    }
}

TEST(NumbersTest, NarrowingToFloatIsDefinedBeyondItsRange)
{
    // The largest float is 2^128 - 2^104. Halfway to 2^128 lies 2^128 - 2^103, which is
    // 0x1.ffffffp127: from there on the result is infinite, below it the largest float. A plain
    // cast of a value beyond the float range is not defined by the language.
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        double value;
        float narrowed;
    };
    const Case cases[] = {
        {1.5, 1.5f},
        {0.1, 0.1f},
        {kLargest, kLargest},
        {3.4028235e38, kLargest},       // within half a unit: rounds down
        {-3.4028235e38, -kLargest},
        {0x1.ffffffp127, kInf},         // half a unit past: infinite
        {std::numeric_limits<double>::max(), kInf},
        {-1e300, -kInf},
        {1e-50, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::NarrowToFloat(c.value), c.narrowed) << c.value;
    // NaN is unequal even to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(plat::NarrowToFloat(std::nan(""))));
}

TEST(NumbersTest, TiesRoundAwayFromZeroAsTheOriginalRunTime)
{
    CheckRunTimeRounding();
}

TEST(NumbersTest, GermanNumericLocaleChangesNothing)
{
    // Has to live through the checks below. A parser that followed this locale would read "1,5" as
    // 1.5 and fail the table.
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    CheckIntegerPrefixes();
    CheckFloatingPrefixes();
    CheckGcvtAndEcvt();
    CheckRunTimeRounding();
}

}  // namespace
