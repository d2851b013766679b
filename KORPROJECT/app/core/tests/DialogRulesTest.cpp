/*
 * Tests the rules behind two dialogs without opening a window: reading and checking the fields of
 * a clock date, and splitting a language entry into code and name. Each test walks a table of
 * inputs with their expected results.
 */
#include "KORPROJECT/app/core/dialogs/ClockDate.h"
#include "KORPROJECT/app/core/dialogs/LanguageEntry.h"

#include <gtest/gtest.h>

namespace korproject {
namespace {

TEST(ClockDateTest, LeadingNumberOfAField)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reading stops at the first character that is no digit, after an optional blank or sign, and
    // gives 0 when no number leads. Fourteen nines would overflow int32_t, so the value ends at
    // 1'000'000'000.
    for (const Case& c : {Case{"7", 7}, Case{"7x", 7}, Case{"abc", 0}, Case{"", 0}, Case{" 12", 12},
                          Case{"-3", -3}, Case{"2026", 2026}, Case{"99999999999999", 1'000'000'000}}) {
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
    }
}

TEST(ClockDateTest, FieldChecks)
{
    struct Case {
        int32_t day, month, year, hour, minute;
        bool valid;
    };
    // 29 February passes in 2024 and in 2000, which is divisible by 400, but not in 2023.
    // 28.2.2100 is a real date, so only the year's range can refuse it.
    const Case cases[] = {
        {5, 3, 2026, 9, 7, true},
        {29, 2, 2024, 0, 0, true},
        {29, 2, 2000, 0, 0, true},
        {29, 2, 2023, 0, 0, false},
        {31, 4, 2026, 0, 0, false},
        {30, 4, 2026, 23, 59, true},
        {1, 1, 2026, 24, 0, false},
        {1, 1, 2026, 0, 60, false},
        {1, 1, 2026, -1, 0, false},
        {1, 13, 2026, 0, 0, false},
        {1, 0, 2026, 0, 0, false},
        {0, 1, 2026, 0, 0, false},
        // The device clock's year: 1980-2079 only (2100 and letters, read as 0, are refused).
        {1, 1, 1980, 0, 0, true},
        {31, 12, 2079, 0, 0, true},
        {1, 1, 1979, 0, 0, false},
        {1, 1, 2080, 0, 0, false},
        {1, 1, 0, 0, 0, false},
        {1, 1, 5, 0, 0, false},
        {28, 2, 2100, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidClockTime(c.day, c.month, c.year, c.hour, c.minute), c.valid)
            << c.day << "." << c.month << "." << c.year << " " << c.hour << ":" << c.minute;
    }
}

TEST(LanguageEntryTest, CodeAndNameOfAnEntry)
{
    struct Case {
        const char* entry;
        const char* code;
        const char* name;
    };
    // Only the first comma separates, so later ones stay in the name. Without a comma the first
    // two characters are the code and the whole entry is the name; "G" serves as both.
    for (const Case& c : {Case{"UK,English", "UK", "English"}, Case{"Deutsch", "De", "Deutsch"},
                          Case{"G", "G", "G"}, Case{"FR,Fran\xE7" "ais,x", "FR", "Fran\xE7" "ais,x"}}) {
        const LanguageEntry parsed = ParseLanguageEntry(c.entry);
        EXPECT_EQ(parsed.code, c.code) << c.entry;
        EXPECT_EQ(parsed.name, c.name) << c.entry;
        EXPECT_EQ(UnpackLanguageCode(PackLanguageCode(parsed.code)), parsed.code);
    }
    // The first letter lies in the low byte: 'U' is 0x55 and 'K' is 0x4B, which gives 0x4B55.
    EXPECT_EQ(PackLanguageCode("UK"), uint32_t('U') | uint32_t('K') << 8);
}

}  // namespace
}  // namespace korproject
