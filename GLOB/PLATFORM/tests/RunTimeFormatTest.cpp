#include "PLATFORM/text/CFormat.h"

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

TEST(RunTimeFormatTest, GermanNumericLocaleChangesNothing)
{
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    CheckFixedConversions();
}

}  // namespace
