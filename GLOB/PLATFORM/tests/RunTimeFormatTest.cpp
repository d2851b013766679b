#include "PLATFORM/text/CFormat.h"
#include "PLATFORM/text/FormatDirective.h"

#include "PLATFORM/testing/GermanLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = plat::VFormatCLimited(200, format, args);
    va_end(args);
    return text;
}

void CheckFixedConversions()
{
    // Ties away from zero, as the original run-time; flags and width as printf.
    EXPECT_EQ(Format("%.2f", 0.125), "0.13");
    EXPECT_EQ(Format("%.2f", std::nextafter(0.125, 0.0)), "0.12");
    EXPECT_EQ(Format("%.0f|%.0f|%.0f", 0.5, 1.5, 2.5), "1|2|3");
    EXPECT_EQ(Format("%.2f", -0.125), "-0.13");
    EXPECT_EQ(Format("%f", 2.0 / 3.0), "0.666667");
    EXPECT_EQ(Format("%6.3f und %6.3f", 1.0625, -2.5), " 1.063 und -2.500");
    EXPECT_EQ(Format("%.3f", 1.0005), "1.000");  // 1.000499999999999989...
    EXPECT_EQ(Format("%03.0f", 2.5), "003");
    EXPECT_EQ(Format("%-7.2f|", 1.125), "1.13   |");
    EXPECT_EQ(Format("%+.1f % .1f", 0.25, 0.25), "+0.3  0.3");
    EXPECT_EQ(Format("%#.0f", 2.5), "3.");
    EXPECT_EQ(Format("%*.*f", 8, 3, 1234.0625), "1234.063");
    EXPECT_EQ(Format("%-*.1f|", -6, 0.05), "0.1   |");
    EXPECT_EQ(Format("%F", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(Format("%5.1f", -std::numeric_limits<double>::infinity()), " -inf");
    // The other conversions take their arguments as printf does.
    EXPECT_EQ(Format("%d %s %5.2f%% %ld %hhd %hu %c %x %lld %e %g %Lf %%", -7, "Volt", 12.345, -9000000000L,
                     300, 70000, 'Z', 255u, 1LL << 40, 0.5, 0.125, 1.5L),
              "-7 Volt 12.35% -9000000000 44 4464 Z ff 1099511627776 5.000000e-01 0.125 1.500000 %");
    EXPECT_EQ(Format("%2$s %1$s", "a", "b"), "b a");
}

TEST(RunTimeFormatTest, FixedDecimalsRoundTiesAwayFromZero)
{
    CheckFixedConversions();
}

// The length a format would take, as snprintf counts it.
int Length(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = plat::VFormatC(nullptr, 0, format, args);
    va_end(args);
    return length;
}

// A width of a billion once took seconds a line (a "$" anywhere sent the
// format to the C library as it stood, and a precision from an argument was
// taken whole).
TEST(RunTimeFormatTest, WidthAndPrecisionAreBoundedOnEveryPath)
{
    constexpr int bound = plat::kMaxFormatWidth;
    EXPECT_EQ(Length("%1000000000d$", 5), bound + 1);
    EXPECT_EQ(Length("%1$1000000000d", 5), bound);
    EXPECT_EQ(Length("%.1000000000d", 5), bound);
    EXPECT_EQ(Length("%.*d", 1000000000, 5), bound);
    EXPECT_EQ(Length("%*d", -1000000000, 5), bound);
    // A "*" by position cannot be held at the bound: the format stands as text.
    EXPECT_EQ(Length("%1$*2$d", 5, 1000000000), 7);
    EXPECT_EQ(Format("%1$*2$d|%%", 5, 1000000000), "%1$*2$d|%%");
    EXPECT_EQ(Format("%2$s %1$5d %%", 7, "b"), "b     7 %");
}

TEST(RunTimeFormatTest, GermanNumericLocaleChangesNothing)
{
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    CheckFixedConversions();
}

}  // namespace
